# Each case is a tree with the program's folders and one including file; the layer check must
# pass or refuse it as the case says. Run by ctest (CMakeLists.txt beside this file).
cmake_minimum_required(VERSION 3.25)

# case name | including file | the include | refused?
set(cases
  "platform climbs into app|platform/controls/Bad.cpp|../../app/TForm2.h|1"
  "platform climbs through its own root|platform/controls/Bad.cpp|platform/../app/TForm2.h|1"
  "platform names app|platform/controls/Bad.cpp|app/TForm2.h|1"
  "platform climbs into the subsystems|platform/sysutils/Bad.cpp|../../tools/EnlargedView.h|1"
  "platform climbs within itself|platform/controls/Good.cpp|../sysutils/Errors.h|0"
  "platform includes itself|platform/controls/Good.cpp|platform/sysutils/Errors.h|0"
  "a subsystem climbs into app|fileops/Bad.cpp|../app/TForm2.h|1"
  "a subsystem climbs deeper into app|tools/sub/Bad.cpp|../../app/TForm2.h|1"
  "a subsystem names app plainly|fileops/Bad.cpp|app/TForm2.h|1"
  "a subsystem names app through the current folder|panes/Bad.cpp|./app/TForm2.h|1"
  "a subsystem names a file app/ does not have|print/Bad.cpp|app/Missing.h|1"
  "a subsystem climbs through another subsystem into app|tools/Bad.cpp|panes/../app/TForm2.h|1"
  "a subsystem climbs to another subsystem|print/Bad.cpp|../panes/Pane.h|1"
  "a subsystem climbs within itself|tools/sub/Bad.cpp|../EnlargedView.h|1"
  "a subsystem names another subsystem|print/Good.cpp|panes/Pane.h|0"
  "a subsystem names the platform layer|fileops/Good.cpp|platform/sysutils/Errors.h|0")

set(passed 0)
set(failed 0)
set(index 0)
foreach(case IN LISTS cases)
  math(EXPR index "${index} + 1")
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 file)
  list(GET fields 2 include)
  list(GET fields 3 refused)
  set(tree "${WORK}/case${index}")
  file(REMOVE_RECURSE "${tree}")
  foreach(header app/TForm2.h platform/sysutils/Errors.h tools/EnlargedView.h panes/Pane.h)
    file(WRITE "${tree}/${header}" "#pragma once\n")
  endforeach()
  file(WRITE "${tree}/${file}" "#include \"platform/sysutils/Errors.h\"\n#include \"${include}\"\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${tree} -P ${CHECK}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(result EQUAL 0)
    set(seen 0)
  else()
    set(seen 1)
  endif()
  if(seen EQUAL refused AND (NOT refused OR output MATCHES "${file}: #include"))
    math(EXPR passed "${passed} + 1")
  else()
    math(EXPR failed "${failed} + 1")
    message(NOTICE "FAIL: ${name}: ${file} including \"${include}\" (expected refused=${refused})\n${output}")
  endif()
endforeach()
message(NOTICE "${passed} passed, ${failed} failed")
if(failed)
  message(FATAL_ERROR "the layer check let a crossing pass or refused a plain include")
endif()
