# Prints the fuzz targets of targets.cmake, one a line: the target, then its seeds, separated by
# tabs (cmake -P fuzz/list-targets.cmake; scripts/fuzz.sh reads it, so both use one list).
get_filename_component(CMAKE_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
include(${CMAKE_CURRENT_LIST_DIR}/targets.cmake)
foreach(_kind IN LISTS brindlewick_fuzz_targets)
  list(JOIN brindlewick_fuzz_seeds_${_kind} "\t" _seeds)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${_kind}\t${_seeds}")
endforeach()
