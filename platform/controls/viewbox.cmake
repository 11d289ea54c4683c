# The scrolling container of the enlarged view, and drop hooks for plain widgets.
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TScrollBox.h
  ${CMAKE_CURRENT_LIST_DIR}/TScrollBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DropTarget.h
  ${CMAKE_CURRENT_LIST_DIR}/DropTarget.cpp
)
