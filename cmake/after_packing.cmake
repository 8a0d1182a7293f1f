# Runs in cpack after the packages are made. Remakes each .deb with dpkg-deb,
# which writes its members 0644 whatever the umask that CPack passed on to
# them, and gives it the field that CPack cannot write: Static-Built-Using,
# the source packages of what the program links statically. Remakes each
# tarball with GNU tar, in one folder named as the tarball, its entries in
# order and owned by root, whoever packs.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "/([^/]+)\\.tar\\.gz$")
    set(folder ${package}.tree/${CMAKE_MATCH_1})
    file(REMOVE_RECURSE ${package}.tree)
    file(MAKE_DIRECTORY ${folder})
    execute_process(COMMAND tar -xzpf ${package} -C ${folder} COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND touch --date=@${CPACK_ZORWOL_SOURCE_DATE_EPOCH} ${folder}
                    COMMAND_ERROR_IS_FATAL ANY)
    execute_process(
      COMMAND tar --sort=name --owner=root:0 --group=root:0 --mode=u+rw,go=rX --format=gnu
              -C ${package}.tree -cf - ${CMAKE_MATCH_1}
      COMMAND gzip -9 -n
      OUTPUT_FILE ${package} COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE ${package}.tree)
    continue()
  elseif(NOT package MATCHES "\\.deb$")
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
