# Each case is a tree with the program's folders, a made-up folder of Qt's headers and one
# including file; the layer check must pass or refuse it as the case says. Run by ctest
# (CMakeLists.txt beside this file). An include in <> is written so; any other in quotes.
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
  "a subsystem names the platform layer|fileops/Good.cpp|platform/sysutils/Errors.h|0"
  "the core includes a widget|platform/graphics/Bad.cpp|<QWidget>|1"
  "the core includes the application of widgets|platform/sysutils/Bad.cpp|<QApplication>|1"
  "the core includes a dialog|platform/jobs/Bad.cpp|<QDialog>|1"
  "the core includes a widget by its module|platform/registry/Bad.cpp|<QtWidgets/QSlider>|1"
  "the core includes the whole widget module|platform/graphics/Bad.cpp|<QtWidgets>|1"
  "the core includes a widget header known only to the module|platform/jobs/Bad.cpp|<QSlider>|1"
  "the core includes a widget header by its file name|platform/graphics/Bad.cpp|<qwidget.h>|1"
  "the core includes a printer|platform/graphics/Bad.cpp|<QPrinter>|1"
  "the core includes printing by its module|platform/sysutils/Bad.cpp|<QtPrintSupport/QPrinter>|1"
  "the core includes a widget in quotes|platform/jobs/Bad.cpp|QWidget|1"
  "the core names the widget layer|platform/jobs/Bad.cpp|platform/desktop/ErrorBox.h|1"
  "the core names a file the widget layer does not have|platform/registry/Bad.cpp|platform/dialogs/Missing.h|1"
  "the core climbs into the widget layer|platform/graphics/Bad.cpp|../controls/TImage.h|1"
  "the core includes Gui|platform/graphics/Good.cpp|<QImage>|0"
  "the core includes Gui by its module|platform/graphics/Good.cpp|<QtGui/QImage>|0"
  "the core includes Core|platform/jobs/Good.cpp|<QString>|0"
  "the core includes the core|platform/jobs/Good.cpp|platform/graphics/TGraphic.h|0"
  "the core climbs within the core|platform/jobs/Good.cpp|../graphics/TGraphic.h|0"
  "the widget layer includes a widget|platform/controls/Good.cpp|<QWidget>|0"
  "the widget layer includes printing|platform/printers/Good.cpp|<QtPrintSupport/QPrinter>|0"
  "the widget layer includes the core|platform/desktop/Good.cpp|platform/jobs/Job.h|0"
  "a subsystem includes a widget|tools/Good.cpp|<QWidget>|0"
  "a command includes a pane's file list|fileops/Bad.cpp|platform/controls/TFileListBox.h|1"
  "a tool includes a pane's picture|tools/Bad.cpp|platform/controls/TImage.h|1"
  "printing includes a pane's folder list|print/Bad.cpp|panes/HideDirectoryListBox.h|1"
  "the pane includes its own controls|panes/Good.cpp|platform/controls/TImage.h|0"
  "a command includes the pane|fileops/Good.cpp|panes/Pane.h|0")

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
  foreach(header app/TForm2.h platform/sysutils/Errors.h tools/EnlargedView.h panes/Pane.h
      platform/graphics/TGraphic.h platform/jobs/Job.h platform/controls/TImage.h platform/desktop/ErrorBox.h
      qt/QtCore/QString qt/QtGui/QImage qt/QtWidgets/QWidget qt/QtWidgets/qwidget.h qt/QtWidgets/QSlider
      qt/QtWidgets/QtWidgets qt/QtPrintSupport/QPrinter)
    file(WRITE "${tree}/${header}" "#pragma once\n")
  endforeach()
  if(include MATCHES "^<")
    set(line "#include ${include}")
  else()
    set(line "#include \"${include}\"")
  endif()
  file(WRITE "${tree}/${file}" "#include \"platform/sysutils/Errors.h\"\n#include <QString>\n${line}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${tree} -DQT_HEADERS=${tree}/qt -P ${CHECK}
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
