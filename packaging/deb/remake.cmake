# Included by after_packing.cmake for a .deb, `package`: remakes it with
# dpkg-deb, which writes its members 0644 whatever the umask that CPack
# passed on to them, and gives it the field that CPack cannot write:
# Static-Built-Using, the source packages of what the program links
# statically. The same files are then packed once more for each other
# Debian architecture of the build's rows, beside the packages.
if(CPACK_ZORWOL_DEB_UNKNOWN)
  message(FATAL_ERROR "No .deb: ${CPACK_ZORWOL_DEB_UNKNOWN}, which Static-Built-Using needs")
endif()
set(tree ${package}.tree)
file(REMOVE_RECURSE ${tree})
zorwol_execute(COMMAND dpkg-deb --raw-extract ${package} ${tree})
# CPack ends the fields with a blank line, which would make a new one a
# paragraph of its own.
file(READ ${tree}/DEBIAN/control control)
string(STRIP "${control}" control)
if(CPACK_ZORWOL_STATIC_BUILT_USING)
  string(APPEND control "\nStatic-Built-Using: ${CPACK_ZORWOL_STATIC_BUILT_USING}")
endif()
# CPack made the first row's, which it copies beside the packages; the
# others are written there.
get_filename_component(made ${package} NAME)
foreach(architecture deb IN ZIP_LISTS CPACK_ZORWOL_DEB_ARCHITECTURES CPACK_ZORWOL_DEB_FILES)
  set(built ${CPACK_PACKAGE_DIRECTORY}/${deb})
  if(deb STREQUAL made)
    set(built ${package})
  endif()
  string(REGEX REPLACE "(^|\n)Architecture: [^\n]+" "\\1Architecture: ${architecture}"
         control "${control}")
  file(WRITE ${tree}/DEBIAN/control "${control}\n")
  zorwol_execute(
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${CPACK_ZORWOL_SOURCE_DATE_EPOCH}
            dpkg-deb --root-owner-group -Zgzip --build ${tree} ${built}
    OUTPUT_QUIET)
endforeach()
file(REMOVE_RECURSE ${tree})
