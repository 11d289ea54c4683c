# Delete to the Trash against gio trash.
add_executable(bench_trash ${CMAKE_CURRENT_LIST_DIR}/trash/bench_trash.cpp)
target_link_libraries(bench_trash PRIVATE brindlewick_app)
# Under the build tree: /tmp may be a RAM disk, where there is no Trash at all.
target_compile_definitions(bench_trash PRIVATE BRINDLEWICK_BENCH_FOLDER="${CMAKE_BINARY_DIR}/bench-trash")
