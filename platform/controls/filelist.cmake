target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ReadStateBand.h
  ${CMAKE_CURRENT_LIST_DIR}/ReadStateBand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileMask.h
  ${CMAKE_CURRENT_LIST_DIR}/FileMask.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileNameList.h
  ${CMAKE_CURRENT_LIST_DIR}/FileNameList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TFileListModel.h
  ${CMAKE_CURRENT_LIST_DIR}/TFileListModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TFileListBox.h
  ${CMAKE_CURRENT_LIST_DIR}/TFileListBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TRadioGroup.h
  ${CMAKE_CURRENT_LIST_DIR}/TRadioGroup.cpp
)
