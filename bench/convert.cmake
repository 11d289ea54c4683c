# Format conversion against libjpeg's own cjpeg and djpeg (package libjpeg-turbo-progs).
add_executable(convert_bench ${CMAKE_CURRENT_LIST_DIR}/convert_bench.cpp)
target_link_libraries(convert_bench PRIVATE platform_core)
