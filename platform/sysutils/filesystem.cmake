# Copy, rename, delete and the Trash of the file commands; reading picture files; the machine's memory.
target_sources(platform_core PRIVATE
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
  ${CMAKE_CURRENT_LIST_DIR}/Trash.h
  ${CMAKE_CURRENT_LIST_DIR}/Trash.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UniqueFd.h
  ${CMAKE_CURRENT_LIST_DIR}/WriterTemporaries.h
  ${CMAKE_CURRENT_LIST_DIR}/WriterTemporaries.cpp
)
# The desktop's Trash goes through GIO, which writes its entries as the desktops read them.
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET GLOBAL gio-2.0)
target_link_libraries(platform_core PRIVATE PkgConfig::GIO)
