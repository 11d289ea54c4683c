# Benchmarks.
add_executable(bench_copy ${CMAKE_CURRENT_LIST_DIR}/copy/bench_copy.cpp)
target_link_libraries(bench_copy PRIVATE brindlewick_app)
# Under the build tree: /tmp may be a RAM disk, which would not measure a disk at all.
target_compile_definitions(bench_copy PRIVATE BRINDLEWICK_BENCH_FOLDER="${CMAKE_BINARY_DIR}/bench-copy")
