target_sources(brindlewick_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DragDrop.h
  ${CMAKE_CURRENT_LIST_DIR}/DragDrop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeleteKey.h
  ${CMAKE_CURRENT_LIST_DIR}/DeleteKey.cpp
)
