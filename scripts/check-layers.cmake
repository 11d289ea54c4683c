# The layers' include rule, resolved the way the compiler resolves a quoted include: first
# beside the including file, then under the include root. An include root alone cannot hold
# the rule, since "../../app/TForm2.h" is found beside the file whatever the root is.
#   - a file of platform/ (the platform layer) includes nothing that lands outside platform/;
#   - a file of the subsystems (panes/, fileops/, tools/, print/) includes nothing of app/,
#     however it is spelt: the window calls the subsystems, never the other way round;
#   - a file of the subsystems names what it includes from the source root, without "..":
#     a climb hides which folder a file depends on.
# Run as: cmake -DROOT=<source root> -P check-layers.cmake; fails naming each offending include.
# The build runs it before compiling (CMakeLists.txt), and so does scripts/check-style.sh.
cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
  get_filename_component(ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()
get_filename_component(ROOT "${ROOT}" REALPATH)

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

foreach(folder platform panes fileops tools print)
  file(GLOB_RECURSE files "${ROOT}/${folder}/*.cpp" "${ROOT}/${folder}/*.h")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    foreach(include IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" target "${include}")
      landing_places("${file}" "${target}" places)
      file(RELATIVE_PATH shown "${ROOT}" "${file}")
      # A subsystem's include of app/ that is not there (yet) is refused as well as one that is.
      if(NOT folder STREQUAL "platform" AND target MATCHES "^(\\./)*app/")
        message(NOTICE "${shown}: #include \"${target}\" names app/")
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
  message(FATAL_ERROR "platform/ sees only itself, and the subsystems see neither app/ nor a climb (lines above)")
endif()
