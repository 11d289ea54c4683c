# The picture loader over any files, and the JPEG benchmark on real photos.
add_executable(picture_load ${CMAKE_CURRENT_LIST_DIR}/picture_load.cpp)
# The widget layer for the error box's wording of a failure.
target_link_libraries(picture_load PRIVATE platform)

add_executable(jpeg_bench ${CMAKE_CURRENT_LIST_DIR}/jpeg_bench.cpp)
# The widget layer: the photos are drawn through the picture control, as the panes draw them.
target_link_libraries(jpeg_bench PRIVATE platform)
