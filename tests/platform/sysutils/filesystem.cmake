# Suites.
brindlewick_add_test(tst_filesystem
  ${CMAKE_CURRENT_LIST_DIR}/tst_filesystem.cpp
)
# Replaces in a loop with an fsync each, as other kill-loop suites do: one at a time.
brindlewick_add_test(tst_safewrite ${CMAKE_CURRENT_LIST_DIR}/tst_safewrite.cpp)
set_tests_properties(tst_safewrite PROPERTIES RESOURCE_LOCK fsync)
brindlewick_add_test(tst_fatvolume ${CMAKE_CURRENT_LIST_DIR}/tst_fatvolume.cpp)
# The desktop's Trash: the suite's own home Trash, a FAT card's and a RAM disk's.
brindlewick_add_test(tst_trash ${CMAKE_CURRENT_LIST_DIR}/tst_trash.cpp)
brindlewick_label(fuse tst_fatvolume tst_trash)
brindlewick_label(root tst_filesystem tst_safewrite tst_fatvolume tst_trash)
