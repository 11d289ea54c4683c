# The file list's re-read and select-all over a folder of 100,000 files, against a plain
# readdir, match and sort loop in the same run.
add_executable(bench_filelist ${CMAKE_CURRENT_LIST_DIR}/filelist/bench_filelist.cpp)
target_link_libraries(bench_filelist PRIVATE brindlewick_app)
# Under the build tree: /tmp may be a RAM disk, and the folder is kept between runs.
target_compile_definitions(bench_filelist PRIVATE BRINDLEWICK_BENCH_FOLDER="${CMAKE_BINARY_DIR}/bench-filelist")
