# The decoders that are fuzzed, each with its seeds: the public picture corpus beside the
# checkout where there is one for the kind, and always the crafted seeds and regression
# inputs kept in the repository (fuzz/seeds/make_seeds.py writes the crafted ones).
set(BRINDLEWICK_SHARED_CORPUS "${CMAKE_SOURCE_DIR}/../shared/corpus")
set(BRINDLEWICK_TESTPICTURES "${CMAKE_SOURCE_DIR}/resources/testpictures")
set(_seeds "${CMAKE_SOURCE_DIR}/fuzz/seeds")
set(_regressions "${CMAKE_SOURCE_DIR}/fuzz/regressions")
set(brindlewick_fuzz_targets bmp ico gif jpeg wmf emf)
set(brindlewick_fuzz_seeds_bmp "${_seeds}/bmp" "${_regressions}/bmp-index-beyond-table.bmp")
set(brindlewick_fuzz_seeds_ico "${_seeds}/ico")
set(brindlewick_fuzz_seeds_gif "${_seeds}/gif" "${BRINDLEWICK_TESTPICTURES}/animated.gif")
set(brindlewick_fuzz_seeds_jpeg "${_seeds}/jpeg")
set(brindlewick_fuzz_seeds_wmf "${BRINDLEWICK_TESTPICTURES}/halfred.wmf" "${_regressions}/wmf-huge-record.wmf")
set(brindlewick_fuzz_seeds_emf "${BRINDLEWICK_TESTPICTURES}/halfblue.emf" "${_regressions}/emf-header-description-outside.emf")
# The shared corpus is not in every checkout; where it is, every picture of a kind runs too.
foreach(_kind bmp ico gif jpeg)
  if(EXISTS "${BRINDLEWICK_SHARED_CORPUS}/${_kind}")
    list(APPEND brindlewick_fuzz_seeds_${_kind} "${BRINDLEWICK_SHARED_CORPUS}/${_kind}")
  endif()
endforeach()
