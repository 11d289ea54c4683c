# Memory of save with this size, printing, Print Form and the wallpaper on a 24-megapixel photo
# and on a JPEG claiming 30000 x 30000, each case in a process of its own, against the full
# decode and the header alone in the same run.
add_executable(bench_bands ${CMAKE_CURRENT_LIST_DIR}/bands/bench_bands.cpp)
target_link_libraries(bench_bands PRIVATE platform)
