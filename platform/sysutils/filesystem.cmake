# Copy, rename and delete of the file commands; reading picture files; the machine's memory.
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ByteStream.h
  ${CMAKE_CURRENT_LIST_DIR}/ByteStream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileCopy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileSystem.h
  ${CMAKE_CURRENT_LIST_DIR}/FileSystem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SafeFileWriter.h
  ${CMAKE_CURRENT_LIST_DIR}/SafeFileWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PictureFile.h
  ${CMAKE_CURRENT_LIST_DIR}/PictureFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SystemMemory.h
  ${CMAKE_CURRENT_LIST_DIR}/SystemMemory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StreamErrors.h
  ${CMAKE_CURRENT_LIST_DIR}/StreamErrors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UniqueFd.h
  ${CMAKE_CURRENT_LIST_DIR}/WriterTemporaries.h
  ${CMAKE_CURRENT_LIST_DIR}/WriterTemporaries.cpp
)
