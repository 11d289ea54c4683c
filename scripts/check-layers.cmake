# The layers' include rule, resolved the way the compiler resolves a quoted include: first
# beside the including file, then under the include root. An include root alone cannot hold
# the rule, since "../../app/TForm2.h" is found beside the file whatever the root is.
#   - a file of platform/ (the platform layer) includes nothing that lands outside platform/;
#   - a file of the subsystems (panes/, fileops/, tools/, print/) includes nothing of app/,
#     however it is spelt: the window calls the subsystems, never the other way round;
#   - a file of the subsystems names what it includes from the source root, without "..":
#     a climb hides which folder a file depends on;
#   - a file of fileops/, tools/ or print/ includes none of the controls a pane makes (its file
#     list, folder list, drive selector, extension choice, picture): it asks the pane;
#   - a file of the platform's core (platform/layers.cmake names its folders) includes nothing of
#     the widget layer above it, and no header of Qt's widget or printing modules: neither
#     <QWidget>, <QApplication>, <QDialog> nor <QtWidgets/...>, nor any other header that one of
#     those modules' folders holds. The core links Qt Core and Gui only; the compiler refuses a
#     plain <QWidget> there too, since Widgets is not on the core's include path, but
#     <QtWidgets/QWidget> is found beside <QtCore/...> and only this check sees it.
# Run as: cmake -DROOT=<source root> [-DQT_HEADERS=<Qt's include folder>] -P check-layers.cmake;
# fails naming each offending include. Without QT_HEADERS the usual places are looked in, and
# without Qt's headers at all only the best-known widget headers are refused by name.
# The build runs it before compiling (CMakeLists.txt), and so does scripts/check-style.sh.
cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
  get_filename_component(ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()
get_filename_component(ROOT "${ROOT}" REALPATH)

include("${CMAKE_CURRENT_LIST_DIR}/../platform/layers.cmake")
list(JOIN BRINDLEWICK_CORE_FOLDERS "|" core_pattern)
list(JOIN BRINDLEWICK_WIDGET_FOLDERS "|" widget_pattern)
list(JOIN BRINDLEWICK_WIDGET_MODULES "|" module_pattern)

if(NOT QT_HEADERS)
  file(GLOB QT_HEADERS LIST_DIRECTORIES true /usr/include/*/qt6 /usr/include/qt6 /usr/local/include/qt6)
  list(FILTER QT_HEADERS INCLUDE REGEX ".")
  if(QT_HEADERS)
    list(GET QT_HEADERS 0 QT_HEADERS)
  endif()
endif()
# The widget headers best known by their plain names, for a machine without Qt's headers.
set(known_widget_headers QWidget QApplication QDialog QMainWindow QMessageBox QLabel QPushButton
  QProgressBar QLayout QVBoxLayout QHBoxLayout QPrinter QPrintDialog QPageSetupDialog QPrinterInfo)

# Whether `target` (the name between <> or "") is a header of Qt's widget or printing modules.
function(is_widget_header target out)
  set(${out} FALSE PARENT_SCOPE)
  if(target MATCHES "^(${module_pattern})(/|$)" OR target IN_LIST known_widget_headers)
    set(${out} TRUE PARENT_SCOPE)
    return()
  endif()
  if(QT_HEADERS AND NOT target MATCHES "/")
    foreach(module IN LISTS BRINDLEWICK_WIDGET_MODULES)
      if(EXISTS "${QT_HEADERS}/${module}/${target}")
        set(${out} TRUE PARENT_SCOPE)
        return()
      endif()
    endforeach()
  endif()
endfunction()

set(offended FALSE)

# Where `target`, included from `file`, can land, relative to the root: the places the compiler
# may take it from that exist (a generated file, not found here, lands in the build).
function(landing_places file target out)
  get_filename_component(beside "${file}" DIRECTORY)
  set(places "")
  foreach(candidate "${beside}/${target}" "${ROOT}/${target}")
    if(EXISTS "${candidate}")
      get_filename_component(real "${candidate}" REALPATH)
      file(RELATIVE_PATH place "${ROOT}" "${real}")
      list(APPEND places "${place}")
    endif()
  endforeach()
  set(${out} "${places}" PARENT_SCOPE)
endfunction()

# The controls a pane makes and keeps to itself.
set(pane_controls "TFileListBox|TImage|TDriveComboBox|TDirectoryListBox|TRadioGroup|HideDirectoryListBox")

foreach(folder platform panes fileops tools print)
  file(GLOB_RECURSE files "${ROOT}/${folder}/*.cpp" "${ROOT}/${folder}/*.h")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    file(RELATIVE_PATH shown "${ROOT}" "${file}")
    set(in_core FALSE)
    if(shown MATCHES "^platform/(${core_pattern})/")
      set(in_core TRUE)
      file(STRINGS "${file}" system_includes REGEX "^[ \t]*#[ \t]*include[ \t]*<[^>]+>")
      foreach(include IN LISTS system_includes includes)
        string(REGEX REPLACE "^[^<\"]*[<\"]([^>\"]+)[>\"].*$" "\\1" target "${include}")
        is_widget_header("${target}" widget)
        if(widget)
          message(NOTICE "${shown}: #include <${target}> is a header of Qt's widgets or printing; the core links Qt Core and Gui only")
          set(offended TRUE)
        endif()
      endforeach()
    endif()
    foreach(include IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" target "${include}")
      landing_places("${file}" "${target}" places)
      # The widget layer named from the core, found or not (a generated header is not here).
      if(in_core AND target MATCHES "^(\\./)*platform/(${widget_pattern})/")
        message(NOTICE "${shown}: #include \"${target}\" names the widget layer above the core")
        set(offended TRUE)
        continue()
      endif()
      # A subsystem's include of app/ that is not there (yet) is refused as well as one that is.
      if(NOT folder STREQUAL "platform" AND target MATCHES "^(\\./)*app/")
        message(NOTICE "${shown}: #include \"${target}\" names app/")
        set(offended TRUE)
        continue()
      endif()
      # The commands reach a pane through what it offers (panes/Pane.h), never through its controls.
      if(folder MATCHES "^(fileops|tools|print)$" AND target MATCHES "(^|/)(${pane_controls})\\.h$")
        message(NOTICE "${shown}: #include \"${target}\" is a pane's control; ask the pane (panes/Pane.h)")
        set(offended TRUE)
        continue()
      endif()
      if(NOT folder STREQUAL "platform" AND target MATCHES "(^|/)\\.\\./")
        message(NOTICE "${shown}: #include \"${target}\" climbs with \"..\"; name it from the source root")
        set(offended TRUE)
        continue()
      endif()
      foreach(place IN LISTS places)
        if(folder STREQUAL "platform" AND NOT place MATCHES "^platform/")
          message(NOTICE "${shown}: #include \"${target}\" leaves platform/ (lands on ${place})")
        elseif(in_core AND NOT place MATCHES "^platform/(${core_pattern})/")
          message(NOTICE "${shown}: #include \"${target}\" leaves the core for the widget layer (lands on ${place})")
        elseif(NOT folder STREQUAL "platform" AND place MATCHES "^app/")
          message(NOTICE "${shown}: #include \"${target}\" reaches into app/ (lands on ${place})")
        else()
          continue()
        endif()
        set(offended TRUE)
        break() # one line for each include
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(offended)
  message(FATAL_ERROR "platform/ sees only itself, its core sees neither its widget layer nor Qt's widgets, and the subsystems see neither app/ nor a climb (lines above)")
endif()
