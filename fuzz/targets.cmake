# The decoders that are fuzzed, each with its seeds, all kept in the repository: the public
# picture corpus of the tests (tests/data/corpus), the crafted seeds (fuzz/seeds/make_seeds.py
# writes them) and the regression inputs.
set(BRINDLEWICK_PICTURE_CORPUS "${CMAKE_SOURCE_DIR}/tests/data/corpus")
set(BRINDLEWICK_TESTPICTURES "${CMAKE_SOURCE_DIR}/resources/testpictures")
set(_seeds "${CMAKE_SOURCE_DIR}/fuzz/seeds")
set(_regressions "${CMAKE_SOURCE_DIR}/fuzz/regressions")
set(brindlewick_fuzz_targets bmp ico gif jpeg wmf emf exif file gifframes jpegparts)
set(brindlewick_fuzz_seeds_bmp "${_seeds}/bmp" "${_regressions}/bmp-index-beyond-table.bmp")
set(brindlewick_fuzz_seeds_ico "${_seeds}/ico")
set(brindlewick_fuzz_seeds_gif "${_seeds}/gif" "${BRINDLEWICK_TESTPICTURES}/animated.gif")
set(brindlewick_fuzz_seeds_jpeg "${_seeds}/jpeg")
set(brindlewick_fuzz_seeds_wmf "${BRINDLEWICK_TESTPICTURES}/halfred.wmf" "${_regressions}/wmf-huge-record.wmf")
set(brindlewick_fuzz_seeds_exif "${_seeds}/exif")
set(brindlewick_fuzz_seeds_emf "${BRINDLEWICK_TESTPICTURES}/halfblue.emf" "${_regressions}/emf-header-description-outside.emf")
# The file reading of the loader over a few of each kind; the frames of the animated ones; the
# decodes of parts over the crafted JPEG seeds and a few small public ones of each coding (progressive,
# CMYK, restart markers, non-interleaved scans, arithmetic).
set(brindlewick_fuzz_seeds_file "${_seeds}/bmp" "${_seeds}/ico" "${_seeds}/gif" "${_seeds}/jpeg"
  "${BRINDLEWICK_TESTPICTURES}/halfred.wmf" "${BRINDLEWICK_TESTPICTURES}/halfblue.emf")
set(brindlewick_fuzz_seeds_gifframes "${_seeds}/gif" "${BRINDLEWICK_TESTPICTURES}/animated.gif")
set(_jpeg "${BRINDLEWICK_PICTURE_CORPUS}/jpeg")
set(brindlewick_fuzz_seeds_jpegparts "${_seeds}/jpeg" "${_jpeg}/valid/jpg-progressive.jpg"
  "${_jpeg}/valid/jpg-cmyk-1.jpg" "${_jpeg}/valid/restarts.jpg" "${_jpeg}/valid/non-interleaved-mcu.jpg"
  "${_jpeg}/valid/testimgari.jpg" "${_jpeg}/questionable/partial_progressive.jpg")
foreach(_kind bmp ico gif jpeg)
  list(APPEND brindlewick_fuzz_seeds_${_kind} "${BRINDLEWICK_PICTURE_CORPUS}/${_kind}")
endforeach()

# The kinds read through their own libraries (libheif, libjxl, Qt's PNG, WebP and TIFF readers),
# seeded by fuzz/seeds/make_library_seeds.py with the real encoders' output and hostile variants.
list(APPEND brindlewick_fuzz_targets heif jxl raster)
set(brindlewick_fuzz_seeds_heif "${_seeds}/heif" "${_regressions}/heif-alpha-claims-more-than-picture.avif")
set(brindlewick_fuzz_seeds_jxl "${_seeds}/jxl")
set(brindlewick_fuzz_seeds_raster "${_seeds}/raster" "${_seeds}/tiff")
# TIFF through libtiff and still WebP through libwebp, whole and at the size a preview shows.
list(APPEND brindlewick_fuzz_targets tiff webp apng)
set(brindlewick_fuzz_seeds_tiff "${_seeds}/tiff" "${_seeds}/raster" "${_regressions}/tiff-page-beyond-its-bytes.tif")
set(brindlewick_fuzz_seeds_webp "${_seeds}/raster")
# Animated PNG through FFmpeg's APNG demuxer and decoder, frame after frame.
set(brindlewick_fuzz_seeds_apng "${_seeds}/apng" "${_seeds}/raster")
