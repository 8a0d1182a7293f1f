# The .deb, of every Linux build: what it holds beyond any install (the
# manual page, the licence in Debian's format with what the program links
# statically, Debian's changelog, the lintian overrides and, from a fully
# static build, the notices), as the component deb, and the facts that
# make.py reads to make it with dpkg-deb, which compresses what it ships
# compressed.
if(WIN32)
  return()
endif()

# Where the build has no rows: the .deb of this machine's architecture.
if(CMAKE_CROSSCOMPILING)
  execute_process(COMMAND dpkg-architecture -t ${CMAKE_CXX_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
                  OUTPUT_VARIABLE architecture OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
else()
  execute_process(COMMAND dpkg --print-architecture
                  OUTPUT_VARIABLE architecture OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
zorwol_default_artifact(deb zorwol_${PROJECT_VERSION}-${ZORWOL_PACKAGE_REVISION}_${architecture}.deb)

configure_file(packaging/debian/changelog.in ${staged}/changelog.Debian @ONLY)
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
# string(CONFIGURE), not file(CONFIGURE), whose CMake 3.18 drops the line ends.
string(CONFIGURE "${copyright}" copyright @ONLY)
string(CONFIGURE "${overrides}" overrides @ONLY)
file(WRITE ${staged}/copyright "${copyright}")
file(WRITE ${staged}/lintian-overrides "${overrides}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS packaging/debian/copyright
             packaging/deb/zorwol.lintian-overrides)

install(FILES ${PROJECT_BINARY_DIR}/zorwol.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${staged}/copyright ${staged}/changelog.Debian
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${staged}/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME zorwol
        COMPONENT deb EXCLUDE_FROM_ALL)
if(fully_static)
  install(FILES ${staged}/THIRD-PARTY-NOTICES DESTINATION ${CMAKE_INSTALL_DOCDIR}
          COMPONENT deb EXCLUDE_FROM_ALL)
endif()

list(APPEND zorwol_made_formats deb)
zorwol_artifact_files_of(deb deb_files)
# A fully static program loads no library whose ABI could differ, so one
# 32-bit ARM program serves armel and armhf alike: one .deb a row, each
# made from the same staged tree.
list(LENGTH deb_files count)
if(count GREATER 1 AND NOT fully_static)
  message(FATAL_ERROR "packaging/artifacts.tsv: only a fully static build serves more than one "
                      "Debian architecture")
endif()
# What a dynamic program needs, which dpkg-shlibdeps reads off it: for a
# cross build, in the target's C library, installed beside the build
# machine's by multiarch (libc6:arm64, say).
set(multiarch "")
if(CMAKE_CROSSCOMPILING AND NOT fully_static)
  set(multiarch ${CMAKE_CXX_LIBRARY_ARCHITECTURE})
endif()
zorwol_fact(deb_multiarch "${multiarch}")
