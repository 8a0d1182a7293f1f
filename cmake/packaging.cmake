# What zorwol ships, and how: the installed files, the .deb and the Windows
# zip, made so that two builds of one commit give the same bytes.

# The time that binaries and packages carry instead of the build's:
# SOURCE_DATE_EPOCH where it is set, else the time of the last commit where
# the source folder is the top of its own git work tree, else the release
# date.
# The release date as seconds since 1970 (days from the civil date), and as
# a Debian changelog writes it.
if(NOT ZORWOL_RELEASE_DATE MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
  message(FATAL_ERROR "ZORWOL_RELEASE_DATE must be YYYY-MM-DD: '${ZORWOL_RELEASE_DATE}'")
endif()
math(EXPR year "${CMAKE_MATCH_1}")
math(EXPR month "${CMAKE_MATCH_2}")
math(EXPR day "${CMAKE_MATCH_3}")
if(month LESS_EQUAL 2)
  math(EXPR year "${year} - 1")
endif()
math(EXPR days "${year} * 365 + ${year} / 4 - ${year} / 100 + ${year} / 400
               + (153 * ((${month} + 9) % 12) + 2) / 5 + ${day} - 1 - 719468")
set(release_epoch 0)
math(EXPR release_epoch "${days} * 86400")
set(weekdays Thu Fri Sat Sun Mon Tue Wed)
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
math(EXPR weekday "${days} % 7")
list(GET weekdays ${weekday} weekday)
math(EXPR month "${CMAKE_MATCH_2} - 1")
list(GET months ${month} month)
set(ZORWOL_CHANGELOG_DATE "${weekday}, ${CMAKE_MATCH_3} ${month} ${CMAKE_MATCH_1} 00:00:00 +0000")

set(ZORWOL_SOURCE_DATE_EPOCH ${release_epoch})
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ZORWOL_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE git_result ERROR_QUIET)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --absolute-git-dir --show-toplevel
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE git_dirs OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    string(REPLACE "\n" ";" git_dirs "${git_dirs}")
    list(APPEND git_dirs "" "")
    list(GET git_dirs 0 git_dir)
    list(GET git_dirs 1 top)
    # Only our own repository: a source tarball unpacked inside another one
    # (a distribution's packaging repository, say) must not take its time.
    file(REAL_PATH "${PROJECT_SOURCE_DIR}" source_dir)
    if(top STREQUAL "")
      set(own_repository FALSE)
    else()
      file(REAL_PATH "${top}" top)
      string(COMPARE EQUAL "${top}" "${source_dir}" own_repository)
    endif()
    if(own_repository AND git_result EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
      set(ZORWOL_SOURCE_DATE_EPOCH ${commit_time})
      # A new commit configures again, so the time follows it.
      if(EXISTS "${git_dir}/logs/HEAD")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${git_dir}/logs/HEAD")
      endif()
    endif()
  endif()
endif()
if(NOT ZORWOL_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH must be a count of seconds: '${ZORWOL_SOURCE_DATE_EPOCH}'")
endif()
if(WIN32)
  # The linker stamps a Windows program with this time.
  set_property(TARGET zorwol PROPERTY CXX_LINKER_LAUNCHER
               ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${ZORWOL_SOURCE_DATE_EPOCH})
endif()

# Folders that an install makes are 0755, whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The release's section of NEWS, its list without the heading: the Debian
# changelog and the Windows readme carry it.
file(READ NEWS news)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS NEWS)
string(FIND "${news}" "\nzorwol ${PROJECT_VERSION}, ${ZORWOL_RELEASE_DATE}\n" start)
if(start EQUAL -1)
  message(FATAL_ERROR "NEWS has no section 'zorwol ${PROJECT_VERSION}, ${ZORWOL_RELEASE_DATE}'")
endif()
string(SUBSTRING "${news}" ${start} -1 news)
string(REGEX REPLACE "^\n[^\n]*\n-+\n\n" "" news "${news}")
string(REGEX REPLACE "\n\nzorwol .*" "" news "${news}")
string(STRIP "${news}" ZORWOL_NEWS)
# In Debian's form: every line two further in, and "  * " for each entry.
string(REPLACE "\n" "\n  " ZORWOL_NEWS_DEBIAN "  ${ZORWOL_NEWS}")
string(REGEX REPLACE "(^|\n)  - " "\\1  * " ZORWOL_NEWS_DEBIAN "${ZORWOL_NEWS_DEBIAN}")

# The manual page and the Debian changelog, with the version and the date.
configure_file(doc/zorwol.1.in ${PROJECT_BINARY_DIR}/zorwol.1 @ONLY)
configure_file(packaging/debian/changelog.in ${PROJECT_BINARY_DIR}/changelog @ONLY)

# The files that go beside the program, made in the build folder.
set(staged ${PROJECT_BINARY_DIR}/package)
set(gzip_file -P ${PROJECT_SOURCE_DIR}/cmake/gzip_file.cmake)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX MATCH "Copyright \\(c\\) [^\n]+" ZORWOL_COPYRIGHT "${licence}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE)

# zorwol_notices(PROGRAM FILE): the notices of what the static link takes
# from the toolchain, read off the link's map and the toolchain's own
# copyright files, into the staged FILE.
function(zorwol_notices program file)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  target_link_options(zorwol PRIVATE -Wl,-Map=${PROJECT_BINARY_DIR}/zorwol.map)
  set(notices ${PROJECT_SOURCE_DIR}/packaging/notices.py)
  add_custom_command(OUTPUT ${staged}/${file}
    COMMAND ${Python3_EXECUTABLE} ${notices} ${program} ${PROJECT_BINARY_DIR}/zorwol.map
            ${staged}/${file}
    DEPENDS zorwol ${notices} VERBATIM)
endfunction()

# zorwol_source_package(FILE VARIABLE): "source (= version)" of the Debian
# package that holds the file the compiler would link, for Static-Built-Using.
function(zorwol_source_package file variable)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${file}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  file(REAL_PATH "${path}" path)
  execute_process(COMMAND dpkg-query -S "${path}"
                  OUTPUT_VARIABLE owner OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  string(REGEX REPLACE "[:,].*" "" owner "${owner}")
  set(source "")
  if(owner)
    execute_process(COMMAND dpkg-query -W "-f=\${source:Package} (= \${source:Version})" ${owner}
                    OUTPUT_VARIABLE source ERROR_QUIET)
  endif()
  set(${variable} "${source}" PARENT_SCOPE)
endfunction()

set(fully_static FALSE)
if(ZORWOL_FULLY_STATIC AND NOT ZORWOL_SANITIZE AND NOT WIN32)
  set(fully_static TRUE)
endif()

if(WIN32)
  # The version resource and the manifest, compiled into zorwol.exe.
  enable_language(RC)
  # The whole version, a patch release's third number included.
  set(patch 0)
  if(NOT PROJECT_VERSION_PATCH STREQUAL "")
    set(patch ${PROJECT_VERSION_PATCH})
  endif()
  set(ZORWOL_VERSION_DOTS ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${patch}.0)
  string(REPLACE "." "," ZORWOL_VERSION_COMMAS ${ZORWOL_VERSION_DOTS})
  set(ZORWOL_MANIFEST ${PROJECT_SOURCE_DIR}/packaging/windows/zorwol.manifest)
  configure_file(packaging/windows/zorwol.rc.in ${PROJECT_BINARY_DIR}/zorwol.rc @ONLY)
  target_sources(zorwol PRIVATE ${PROJECT_BINARY_DIR}/zorwol.rc)
  set_property(SOURCE ${PROJECT_BINARY_DIR}/zorwol.rc APPEND PROPERTY OBJECT_DEPENDS
               ${ZORWOL_MANIFEST})

  # Plain text with CR LF line ends: the readme for Windows and the licence.
  # What is put into the readme keeps its own line ends.
  set(ZORWOL_VERSION ${PROJECT_VERSION})
  string(REPLACE "\n" "\r\n" ZORWOL_NEWS "${ZORWOL_NEWS}")
  configure_file(packaging/windows/README.txt.in ${staged}/README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(LICENSE ${staged}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)

  zorwol_notices(zorwol.exe THIRD-PARTY-NOTICES.txt)
  add_custom_target(zorwol_package_files ALL DEPENDS ${staged}/THIRD-PARTY-NOTICES.txt)

  install(TARGETS zorwol RUNTIME DESTINATION .)
  install(FILES ${staged}/README.txt ${staged}/LICENSE.txt ${staged}/THIRD-PARTY-NOTICES.txt
          DESTINATION .)
else()
  # What any install holds: the program, the manual page and the licence.
  include(GNUInstallDirs)
  install(TARGETS zorwol RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
  install(FILES ${PROJECT_BINARY_DIR}/zorwol.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT generic)
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT generic)

  # What the .deb holds instead, and only the .deb: the page compressed, the
  # licence in Debian's format (with what the program links statically),
  # Debian's changelog and the lintian override.
  file(READ packaging/debian/copyright copyright)
  file(READ packaging/zorwol.lintian-overrides overrides)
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
               packaging/zorwol.lintian-overrides)

  add_custom_command(OUTPUT ${staged}/zorwol.1.gz ${staged}/changelog.Debian.gz
    COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_BINARY_DIR}/zorwol.1 -DOUT=${staged}/zorwol.1.gz
            ${gzip_file}
    COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_BINARY_DIR}/changelog
            -DOUT=${staged}/changelog.Debian.gz ${gzip_file}
    DEPENDS ${PROJECT_BINARY_DIR}/zorwol.1 ${PROJECT_BINARY_DIR}/changelog
            cmake/gzip_file.cmake VERBATIM)
  set(package_files ${staged}/zorwol.1.gz ${staged}/changelog.Debian.gz)

  install(FILES ${staged}/zorwol.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT deb EXCLUDE_FROM_ALL)
  install(FILES ${staged}/copyright ${staged}/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT deb EXCLUDE_FROM_ALL)
  install(FILES ${staged}/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME zorwol
          COMPONENT deb EXCLUDE_FROM_ALL)

  # The source packages of what is linked in, for Static-Built-Using.
  if(fully_static)
    zorwol_source_package(libc.a libc)
    zorwol_source_package(libstdc++.a runtime)
    set(CPACK_ZORWOL_STATIC_BUILT_USING "${libc}, ${runtime}")
  elseif(ZORWOL_STATIC_RUNTIME AND NOT ZORWOL_SANITIZE)
    zorwol_source_package(libstdc++.a CPACK_ZORWOL_STATIC_BUILT_USING)
  endif()

  if(fully_static)
    # A fully static program ships its notices. Beside the .deb, a tarball
    # (program, manual page, licence, notices) for any Linux of the
    # processor, and an RPM.
    zorwol_notices(zorwol THIRD-PARTY-NOTICES)
    add_custom_command(OUTPUT ${staged}/THIRD-PARTY-NOTICES.gz
      COMMAND ${CMAKE_COMMAND} -DIN=${staged}/THIRD-PARTY-NOTICES
              -DOUT=${staged}/THIRD-PARTY-NOTICES.gz ${gzip_file}
      DEPENDS ${staged}/THIRD-PARTY-NOTICES cmake/gzip_file.cmake VERBATIM)
    list(APPEND package_files ${staged}/THIRD-PARTY-NOTICES.gz)
    install(FILES ${staged}/THIRD-PARTY-NOTICES.gz DESTINATION ${CMAKE_INSTALL_DOCDIR}
            COMPONENT deb EXCLUDE_FROM_ALL)

    install(TARGETS zorwol RUNTIME DESTINATION . COMPONENT tarball EXCLUDE_FROM_ALL)
    install(FILES ${PROJECT_BINARY_DIR}/zorwol.1 LICENSE ${staged}/THIRD-PARTY-NOTICES
            DESTINATION . COMPONENT tarball EXCLUDE_FROM_ALL)

    install(FILES ${staged}/zorwol.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
            COMPONENT rpm EXCLUDE_FROM_ALL)
    install(FILES LICENSE ${staged}/THIRD-PARTY-NOTICES
            DESTINATION ${CMAKE_INSTALL_DATADIR}/licenses/zorwol COMPONENT rpm EXCLUDE_FROM_ALL)
  endif()
  add_custom_target(zorwol_package_files ALL DEPENDS ${package_files})
endif()

# Who makes the package, and what it says of itself, as Debian's control says.
file(READ packaging/debian/control control)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS packaging/debian/control)
string(REGEX MATCH "\nMaintainer: ([^\n]+)" _ "${control}")
set(CPACK_PACKAGE_CONTACT "${CMAKE_MATCH_1}")
string(REGEX MATCH "\nDescription: ([^\n]+)\n(( [^\n]*\n?)*)" _ "${control}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_MATCH_1}")
string(REGEX REPLACE "(^|\n) \\.?" "\\1" CPACK_PACKAGE_DESCRIPTION "${CMAKE_MATCH_2}")
string(STRIP "${CPACK_PACKAGE_DESCRIPTION}" CPACK_PACKAGE_DESCRIPTION)
set(CPACK_PACKAGE_NAME zorwol)
set(CPACK_PACKAGE_VENDOR "zorwol developers")
# The scripts strip the program and set times and modes.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/before_packing.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/after_packing.cmake)
set(CPACK_ZORWOL_SOURCE_DATE_EPOCH ${ZORWOL_SOURCE_DATE_EPOCH})
set(CPACK_ZORWOL_STRIP ${CMAKE_STRIP})
# A SHA-256 file beside each package.
set(CPACK_PACKAGE_CHECKSUM SHA256)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  # Unpacks into the folder the administrator chooses.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_PACKAGE_FILE_NAME "zorwol-${PROJECT_VERSION}-windows-x86_64")
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
  string(REGEX MATCH "\nSection: ([^\n]+)" _ "${control}")
  set(CPACK_DEBIAN_PACKAGE_SECTION "${CMAKE_MATCH_1}")
  if(fully_static)
    # Nothing to depend on. Built for armel, a 32-bit ARM program loads no
    # library whose float ABI could differ, so the toolchain file may name
    # the architecture of the systems that it serves (armhf).
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  else()
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  endif()
  # For a cross build, the target's Debian architecture; dpkg-shlibdeps then
  # reads the target's C library, installed beside the build machine's by
  # multiarch (libc6:arm64, say).
  if(ZORWOL_DEBIAN_ARCHITECTURE)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${ZORWOL_DEBIAN_ARCHITECTURE})
  elseif(CMAKE_CROSSCOMPILING)
    execute_process(COMMAND dpkg-architecture -t ${CMAKE_CXX_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
                    OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    set(CPACK_ZORWOL_MULTIARCH ${CMAKE_CXX_LIBRARY_ARCHITECTURE})
  else()
    execute_process(COMMAND dpkg --print-architecture
                    OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  # One package of the program and the .deb's own files.
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENTS_ALL program deb)
  if(fully_static)
    # A tarball for any Linux of the processor, and an RPM where RPM-based
    # systems run on it and rpmbuild is installed; cmake/packages.cmake says
    # what each holds.
    list(APPEND CPACK_GENERATOR TGZ)
    set(CPACK_ZORWOL_MACHINE ${CMAKE_SYSTEM_PROCESSOR})
    find_program(ZORWOL_RPMBUILD rpmbuild)
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|aarch64)$" AND ZORWOL_RPMBUILD)
      list(APPEND CPACK_GENERATOR External)
      set(CPACK_EXTERNAL_ENABLE_STAGING ON)
      set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${PROJECT_SOURCE_DIR}/cmake/make_rpm.cmake)
      set(CPACK_ZORWOL_RPM_RECIPE ${PROJECT_SOURCE_DIR}/packaging/rpm/zorwol.rpm.in)
      set(CPACK_ZORWOL_RPMBUILD ${ZORWOL_RPMBUILD})
      set(CPACK_ZORWOL_RELEASE_DATE ${ZORWOL_RELEASE_DATE})
    endif()
    set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/packages.cmake)
  endif()
endif()
include(CPack)
