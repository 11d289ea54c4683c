# The picture loader over any files, and the JPEG benchmark on real photos.
add_executable(picture_load ${CMAKE_CURRENT_LIST_DIR}/picture_load.cpp)
target_link_libraries(picture_load PRIVATE platform)

add_executable(jpeg_bench ${CMAKE_CURRENT_LIST_DIR}/jpeg_bench.cpp)
target_link_libraries(jpeg_bench PRIVATE platform)
