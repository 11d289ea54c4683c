brindlewick_add_test(tst_filemask ${CMAKE_CURRENT_LIST_DIR}/tst_filemask.cpp)
brindlewick_add_test(tst_tfilelistbox ${CMAKE_CURRENT_LIST_DIR}/tst_tfilelistbox.cpp)
brindlewick_add_test(tst_tradiogroup ${CMAKE_CURRENT_LIST_DIR}/tst_tradiogroup.cpp)
# Lists of slow and stopped volumes (the delaying passthrough, in a private mount namespace).
brindlewick_add_test(tst_slowlisting ${CMAKE_CURRENT_LIST_DIR}/tst_slowlisting.cpp)
brindlewick_label(fuse tst_slowlisting)
brindlewick_label(root tst_slowlisting)
