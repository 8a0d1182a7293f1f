# Runs in cpack after the packages are made. Remakes each .deb with dpkg-deb,
# which writes its members 0644 whatever the umask that CPack passed on to
# them, and gives it the field that CPack cannot write: Static-Built-Using,
# the GCC source package whose runtime the program links statically.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  set(tree ${package}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND dpkg-deb --raw-extract ${package} ${tree} COMMAND_ERROR_IS_FATAL ANY)
  # CPack ends the fields with a blank line, which would make a new one a
  # paragraph of its own.
  file(READ ${tree}/DEBIAN/control control)
  string(STRIP "${control}" control)
  if(CPACK_ZORWOL_STATIC_BUILT_USING)
    string(APPEND control "\nStatic-Built-Using: ${CPACK_ZORWOL_STATIC_BUILT_USING}")
  endif()
  file(WRITE ${tree}/DEBIAN/control "${control}\n")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${CPACK_ZORWOL_SOURCE_DATE_EPOCH}
            dpkg-deb --root-owner-group -Zgzip --build ${tree} ${package}
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${tree})
endforeach()
