brindlewick_add_test(tst_filemask ${CMAKE_CURRENT_LIST_DIR}/tst_filemask.cpp)
brindlewick_add_test(tst_tfilelistbox ${CMAKE_CURRENT_LIST_DIR}/tst_tfilelistbox.cpp)
brindlewick_add_test(tst_tradiogroup ${CMAKE_CURRENT_LIST_DIR}/tst_tradiogroup.cpp)
