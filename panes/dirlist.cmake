target_sources(brindlewick_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/HideDirectoryListBox.h
  ${CMAKE_CURRENT_LIST_DIR}/HideDirectoryListBox.cpp
)
