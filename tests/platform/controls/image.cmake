# Suites of the picture control.
brindlewick_add_test(tst_timage tst_timage.cpp)
target_compile_definitions(tst_timage PRIVATE TESTPICTURES="${CMAKE_SOURCE_DIR}/resources/testpictures")
