# Start-up with both panes on a huge folder, against a bare Qt window's start and two
# plain listing loops of that folder, in the same run.
add_executable(bench_startup ${CMAKE_CURRENT_LIST_DIR}/startup/bench_startup.cpp)
target_link_libraries(bench_startup PRIVATE brindlewick_app)
# The same folders as the file list's benchmark: made once under the build tree.
target_compile_definitions(bench_startup PRIVATE BRINDLEWICK_BENCH_FOLDER="${CMAKE_BINARY_DIR}/bench-filelist")
# The slow volume's rows mount the delaying passthrough of the tests.
target_include_directories(bench_startup PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(bench_startup PRIVATE BRINDLEWICK_SLOWFOLDER="$<TARGET_FILE:slowfolder>")
add_dependencies(bench_startup slowfolder)
