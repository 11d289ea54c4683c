# Makes the Debian package from the build with cpack and checks it as a user's system would see
# it: the program and what a desktop needs inside, dependencies on the libraries it links, and no
# error from lintian. Expects BUILD_DIR, OUT, VERSION and APP_ID.

function(fail message)
  message(FATAL_ERROR "${message}")
endfunction()

function(run_checked out_var)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    string(REPLACE ";" " " shown "${ARGN}")
    fail("${shown} failed (${result}):\n${output}")
  endif()
  set(${out_var} "${output}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${OUT})
run_checked(ignored cpack -G DEB -B ${OUT} --config ${BUILD_DIR}/CPackConfig.cmake)
run_checked(arch dpkg --print-architecture)
string(STRIP "${arch}" arch)
set(deb ${OUT}/brindlewick_${VERSION}_${arch}.deb)
if(NOT EXISTS ${deb})
  file(GLOB made ${OUT}/*.deb)
  fail("no ${deb}; cpack made: ${made}")
endif()

run_checked(contents dpkg-deb --contents ${deb})
foreach(path IN ITEMS
    ./usr/bin/brindlewick
    ./usr/share/applications/${APP_ID}.desktop
    ./usr/share/metainfo/${APP_ID}.metainfo.xml
    ./usr/share/icons/hicolor/48x48/apps/brindlewick.png
    ./usr/share/icons/hicolor/256x256/apps/brindlewick.png
    ./usr/share/man/man1/brindlewick.1.gz
    ./usr/share/doc/brindlewick/copyright)
  string(FIND "${contents}" " ${path}\n" at)
  if(at EQUAL -1)
    fail("the package lacks ${path}:\n${contents}")
  endif()
endforeach()

run_checked(depends dpkg-deb --field ${deb} Depends)
foreach(library IN ITEMS libqt6widgets6 libqt6printsupport6 libqt6svg6 libjpeg62-turbo libheif1 libjxl0.7
    qt6-image-formats-plugins)
  string(FIND "${depends}" "${library}" at)
  if(at EQUAL -1)
    fail("Depends does not name ${library}: ${depends}")
  endif()
endforeach()

# Errors fail the check; warnings and notes are shown.
run_checked(findings lintian --fail-on error --allow-root ${deb})
message(STATUS "lintian:\n${findings}")
