# The layers' include rule, resolved the way the compiler resolves a quoted include: first
# beside the including file, then under the include root. An include root alone cannot hold
# the rule, since "../../app/TForm2.h" is found beside the file whatever the root is.
#   - a file of platform/ (the host layer) includes nothing that lands outside platform/;
#   - a file of the subsystems (panes/, fileops/, tools/, print/) does not climb into app/
#     with "..": what they take from app/ is written "app/...", for everyone to see.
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
      foreach(place IN LISTS places)
        if(folder STREQUAL "platform" AND NOT place MATCHES "^platform/")
          message(NOTICE "${shown}: #include \"${target}\" leaves platform/ (lands on ${place})")
        elseif(NOT folder STREQUAL "platform" AND target MATCHES "\\.\\." AND place MATCHES "^app/")
          message(NOTICE "${shown}: #include \"${target}\" climbs into app/ (lands on ${place})")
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
  message(FATAL_ERROR "platform/ sees only itself, and the subsystems name app/ plainly (lines above)")
endif()
