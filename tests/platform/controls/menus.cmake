# Suites.
brindlewick_add_test(tst_tpopupmenu tst_tpopupmenu.cpp)
