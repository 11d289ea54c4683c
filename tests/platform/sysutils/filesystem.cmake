# Suites.
brindlewick_add_test(tst_filesystem
  ${CMAKE_CURRENT_LIST_DIR}/tst_filesystem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileSizeLimit.h
  ${CMAKE_CURRENT_LIST_DIR}/NonRootRun.h
)
