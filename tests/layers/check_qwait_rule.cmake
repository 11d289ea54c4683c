# Each case is a tree with one suite file holding one line; the wait check must pass or refuse
# it as the case says, and name the file and line when it refuses. Run by ctest (CMakeLists.txt
# beside this file).
cmake_minimum_required(VERSION 3.25)

# case name | file | the line ("@" stands for ";", which a CMake list would split on) | refused?
set(cases
  "a bare wait|tests/app/tst_a.cpp|        QTest::qWait(300)@|1"
  "a bare wait spelt with a space|tests/app/tst_a.cpp|    QTest::qWait (50)@|1"
  "a bare wait without its namespace|tests/app/tst_a.cpp|    qWait(10)@|1"
  "a bare wait in a helper header|tests/support/Helper.h|    QTest::qWait(0)@|1"
  "a wait inside an expression|tests/tools/tst_b.cpp|    && (QTest::qWait(300), ready())|1"
  "a wait whose comment gives no reason|tests/app/tst_a.cpp|    QTest::qWait(300)@ // ok|1"
  "a wait whose comment is empty|tests/app/tst_a.cpp|    QTest::qWait(300)@ //|1"
  "a wait with a reason|tests/app/tst_a.cpp|    QTest::qWait(0)@ // runs the calls queued by the drop|0"
  "a wait for a condition|tests/app/tst_a.cpp|    QVERIFY(QTest::qWaitFor([] { return true@ }))@|0"
  "a wait for the window|tests/app/tst_a.cpp|    QVERIFY(QTest::qWaitForWindowExposed(&form))@|0"
  "a comment that names the call|tests/app/tst_a.cpp|    // never QTest::qWait(300) here: wait for the paint|0"
  "a name that only ends like it|tests/app/tst_a.cpp|    myqWait(300)@|0")

set(passed 0)
set(failed 0)
set(index 0)
foreach(case IN LISTS cases)
  math(EXPR index "${index} + 1")
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 file)
  list(GET fields 2 line)
  list(GET fields 3 refused)
  string(REPLACE "@" ";" line "${line}")
  set(tree "${WORK}/case${index}")
  file(REMOVE_RECURSE "${tree}")
  # The suspect line comes third, after a plain one and a wait that gives its reason.
  file(WRITE "${tree}/${file}"
    "#include <QTest>\n    QTest::qWait(0); // lets the posted deletes run\n${line}\n")
  file(WRITE "${tree}/tests/app/tst_clean.cpp" "    QTRY_VERIFY(done());\n")
  execute_process(COMMAND bash ${CHECK} ${tree}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(result EQUAL 0)
    set(seen 0)
  elseif(result EQUAL 1)
    set(seen 1)
  else()
    set(seen "error ${result}")
  endif()
  string(REGEX MATCHALL "[^\n]*a bare qWait" named "${output}")
  list(LENGTH named count)
  if(seen STREQUAL refused AND (NOT refused OR (output MATCHES "${file}:3: a bare qWait" AND count EQUAL 1)))
    math(EXPR passed "${passed} + 1")
  else()
    math(EXPR failed "${failed} + 1")
    message(NOTICE "FAIL: ${name}: \"${line}\" in ${file} (expected refused=${refused})\n${output}")
  endif()
endforeach()
message(NOTICE "${passed} passed, ${failed} failed")
if(failed)
  message(FATAL_ERROR "the wait check let a bare wait pass or refused a wait with its reason")
endif()
