# The .deb: what it holds beyond any install (the manual page compressed,
# the licence in Debian's format with what the program links statically,
# Debian's changelog, the lintian overrides and, from a fully static build,
# the notices), and CPack's settings for it. remake.cmake, run after
# packing, remakes it with dpkg-deb.

# zorwol_source_package(FILE VARIABLE): "source (= version)" of the Debian
# package that holds the file the compiler would link, for Static-Built-Using.
# Where dpkg-query cannot say, VARIABLE is empty and zorwol_deb_unknown
# says why: a release build stops here, any other when it packs a .deb.
function(zorwol_source_package file variable)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${file}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  get_filename_component(path "${path}" REALPATH)
  execute_process(COMMAND dpkg-query -S "${path}" RESULT_VARIABLE status
                  OUTPUT_VARIABLE owner OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  string(REGEX REPLACE "[:,].*" "" owner "${owner}")
  set(source "")
  if(status EQUAL 0 AND owner)
    execute_process(COMMAND dpkg-query -W "-f=\${source:Package} (= \${source:Version})" ${owner}
                    RESULT_VARIABLE status OUTPUT_VARIABLE source ERROR_QUIET)
  endif()
  if(NOT status EQUAL 0 OR NOT source MATCHES "^[^ ]+ \\(= [^ ]+\\)$")
    set(why "dpkg-query cannot name the Debian source package of ${path} (${status})")
    if(ZORWOL_RELEASE_BUILD)
      message(FATAL_ERROR "${why}: the .deb's Static-Built-Using needs it")
    endif()
    set(zorwol_deb_unknown "${why}" PARENT_SCOPE)
    set(source "")
  endif()
  set(${variable} "${source}" PARENT_SCOPE)
endfunction()

file(READ packaging/debian/copyright copyright)
file(READ packaging/deb/zorwol.lintian-overrides overrides)
if(fully_static)
  string(REPLACE "Upstream-Name: zorwol\n" "Upstream-Name: zorwol
Comment: /usr/bin/zorwol is linked statically with the GNU C Library and
 with libstdc++ and libgcc of GCC. THIRD-PARTY-NOTICES.gz, beside this
 file, gives their notices, the GNU Lesser General Public License, version
 2.1, under which the C library is, and the Debian source packages that hold
 their exact source, which the Static-Built-Using field names too.
" copyright "${copyright}")
  # lintian takes a static PIE, which has no interpreter, for a shared
  # library that names none of the libraries it needs.
  if(ZORWOL_STATIC_PIE)
    set(tag shared-library-lacks-prerequisites)
  else()
    set(tag statically-linked-binary)
  endif()
  string(APPEND overrides "# The program loads nothing, so that it runs on any Debian or Ubuntu,
# old or new, and on Raspberry Pi OS on every Pi; Static-Built-Using names
# what it links.
zorwol: ${tag} [usr/bin/zorwol]
")
elseif(ZORWOL_STATIC_RUNTIME AND NOT ZORWOL_SANITIZE)
  string(REPLACE "Upstream-Name: zorwol\n" "Upstream-Name: zorwol
Comment: /usr/bin/zorwol is linked statically with libstdc++ and libgcc
 of GCC. Their licence, the GNU General Public License, version 3 or
 later, with the GCC Runtime Library Exception, version 3.1, asks for no
 notice in a program built with them.
" copyright "${copyright}")
endif()
file(CONFIGURE OUTPUT ${staged}/copyright CONTENT "${copyright}" @ONLY)
file(CONFIGURE OUTPUT ${staged}/lintian-overrides CONTENT "${overrides}" @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS packaging/debian/copyright
             packaging/deb/zorwol.lintian-overrides)

add_custom_command(OUTPUT ${staged}/zorwol.1.gz ${staged}/changelog.Debian.gz
  COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_BINARY_DIR}/zorwol.1 -DOUT=${staged}/zorwol.1.gz
          ${gzip_file}
  COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_BINARY_DIR}/changelog
          -DOUT=${staged}/changelog.Debian.gz ${gzip_file}
  DEPENDS ${PROJECT_BINARY_DIR}/zorwol.1 ${PROJECT_BINARY_DIR}/changelog
          packaging/gzip_file.cmake VERBATIM)
set(package_files ${staged}/zorwol.1.gz ${staged}/changelog.Debian.gz)

install(FILES ${staged}/zorwol.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${staged}/copyright ${staged}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${staged}/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME zorwol
        COMPONENT deb EXCLUDE_FROM_ALL)

# The source packages of what is linked in, for Static-Built-Using.
set(zorwol_deb_unknown "")
if(fully_static)
  zorwol_source_package(libc.a libc)
  zorwol_source_package(libstdc++.a runtime)
  set(CPACK_ZORWOL_STATIC_BUILT_USING "${libc}, ${runtime}")
elseif(ZORWOL_STATIC_RUNTIME AND NOT ZORWOL_SANITIZE)
  zorwol_source_package(libstdc++.a CPACK_ZORWOL_STATIC_BUILT_USING)
endif()
# Read by remake.cmake, which makes no .deb without the field.
set(CPACK_ZORWOL_DEB_UNKNOWN "${zorwol_deb_unknown}")

if(fully_static)
  add_custom_command(OUTPUT ${staged}/THIRD-PARTY-NOTICES.gz
    COMMAND ${CMAKE_COMMAND} -DIN=${staged}/THIRD-PARTY-NOTICES
            -DOUT=${staged}/THIRD-PARTY-NOTICES.gz ${gzip_file}
    DEPENDS ${staged}/THIRD-PARTY-NOTICES packaging/gzip_file.cmake VERBATIM)
  list(APPEND package_files ${staged}/THIRD-PARTY-NOTICES.gz)
  install(FILES ${staged}/THIRD-PARTY-NOTICES.gz DESTINATION ${CMAKE_INSTALL_DOCDIR}
          COMPONENT deb EXCLUDE_FROM_ALL)
endif()

list(APPEND zorwol_made_formats deb)
zorwol_artifact_files_of(deb deb_files)
if(deb_files)
  list(APPEND CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_PACKAGE_RELEASE ${ZORWOL_PACKAGE_REVISION})
  set(CPACK_DEBIAN_PACKAGE_SECTION "${ZORWOL_SECTION}")
  # One package of the program and the .deb's own files.
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENTS_ALL program deb)
  # The first row's architecture is CPack's; remake.cmake makes the others'
  # of the same files. A fully static program loads no library whose ABI
  # could differ, so one 32-bit ARM program serves armel and armhf alike.
  set(CPACK_ZORWOL_DEB_ARCHITECTURES)
  foreach(deb IN LISTS deb_files)
    if(NOT deb MATCHES "^zorwol_${PROJECT_VERSION}-${ZORWOL_PACKAGE_REVISION}_([a-z0-9]+)\\.deb$")
      message(FATAL_ERROR "packaging/artifacts.tsv: not a .deb of zorwol ${PROJECT_VERSION}: ${deb}")
    endif()
    list(APPEND CPACK_ZORWOL_DEB_ARCHITECTURES ${CMAKE_MATCH_1})
  endforeach()
  list(GET CPACK_ZORWOL_DEB_ARCHITECTURES 0 CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
  list(LENGTH CPACK_ZORWOL_DEB_ARCHITECTURES count)
  if(count GREATER 1 AND NOT fully_static)
    message(FATAL_ERROR "packaging/artifacts.tsv: only a fully static build serves more than one "
                        "Debian architecture")
  endif()
  set(CPACK_ZORWOL_DEB_FILES ${deb_files})
  list(GET deb_files 0 CPACK_DEBIAN_FILE_NAME)
  if(fully_static)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  else()
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    # For a cross build, dpkg-shlibdeps reads the target's C library,
    # installed beside the build machine's by multiarch (libc6:arm64, say).
    if(CMAKE_CROSSCOMPILING)
      set(CPACK_ZORWOL_MULTIARCH ${CMAKE_CXX_LIBRARY_ARCHITECTURE})
    endif()
  endif()
endif()
