# The enlarged view of a 24-megapixel photo in the real main window: opening it, zoom and pan
# repaints, against a bare full-size libjpeg decode in the same run.
add_executable(bench_view ${CMAKE_CURRENT_LIST_DIR}/view/bench_view.cpp)
target_link_libraries(bench_view PRIVATE brindlewick_app)
