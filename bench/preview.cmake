# The print preview's scale steps on a 24-megapixel picture, against drawing the page from the
# full picture at each step in the same run.
add_executable(bench_preview ${CMAKE_CURRENT_LIST_DIR}/preview/bench_preview.cpp)
target_link_libraries(bench_preview PRIVATE brindlewick_app)
