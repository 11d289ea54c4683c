# How long the window's event loop stands still during each long command, triggered through the
# real window as a user does, each case in a process of its own, against the same window idle for
# as long in the same run.
add_executable(bench_stall ${CMAKE_CURRENT_LIST_DIR}/stall/bench_stall.cpp)
target_link_libraries(bench_stall PRIVATE test_support)
