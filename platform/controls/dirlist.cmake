target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FileType.h
  ${CMAKE_CURRENT_LIST_DIR}/TDirectoryListBox.h
  ${CMAKE_CURRENT_LIST_DIR}/TDirectoryListBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TDriveComboBox.h
  ${CMAKE_CURRENT_LIST_DIR}/TDriveComboBox.cpp
)
