# Suites of the system's state and queries: drives, current folder, scan, attributes.
brindlewick_add_test(tst_currentfolder tst_currentfolder.cpp)
brindlewick_add_test(tst_findfiles tst_findfiles.cpp)
brindlewick_add_test(tst_filenames tst_filenames.cpp)
brindlewick_add_test(tst_fileattributes tst_fileattributes.cpp)
brindlewick_add_test(tst_drives tst_drives.cpp)
brindlewick_add_test(tst_volumekinds tst_volumekinds.cpp)
