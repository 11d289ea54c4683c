# Holding Down through a folder of 24-megapixel photos in the preview frame and in the enlarged
# view, with the neighbours read ahead and without, against a bare libjpeg decode at the size
# shown in the same run.
add_executable(bench_browse ${CMAKE_CURRENT_LIST_DIR}/browse/bench_browse.cpp)
target_link_libraries(bench_browse PRIVATE brindlewick_app)
target_compile_definitions(bench_browse PRIVATE BRINDLEWICK_HEIC_GRID="${CMAKE_SOURCE_DIR}/tests/support/heic_grid.py")
