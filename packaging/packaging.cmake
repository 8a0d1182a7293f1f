# What zorwol ships, and how. The release's facts are read in facts.cmake;
# the rows of artifacts.tsv say which packages this build makes; each
# format's folder beside this file holds its install rules, the script that
# makes it and its checks. Two builds of one commit give the same bytes.

include(${CMAKE_CURRENT_LIST_DIR}/facts.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/artifacts.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/notices/notices.cmake)

set(ZORWOL_RELEASE_BUILD "" CACHE STRING
    "The build of packaging/artifacts.tsv whose rows cpack makes (a preset's name)")

if(WIN32)
  # The linker stamps a Windows program with this time.
  set_property(TARGET zorwol PROPERTY CXX_LINKER_LAUNCHER
               ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${ZORWOL_SOURCE_DATE_EPOCH})
endif()

# Folders that an install makes are 0755, whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The manual page and the Debian changelog, with the version and the date.
configure_file(doc/zorwol.1.in ${PROJECT_BINARY_DIR}/zorwol.1 @ONLY)
configure_file(packaging/debian/changelog.in ${PROJECT_BINARY_DIR}/changelog @ONLY)

# The files that go beside the program, made in the build folder.
set(staged ${PROJECT_BINARY_DIR}/package)
set(gzip_file -P ${PROJECT_SOURCE_DIR}/packaging/gzip_file.cmake)

set(fully_static FALSE)
if(ZORWOL_FULLY_STATIC AND NOT ZORWOL_SANITIZE AND NOT WIN32)
  set(fully_static TRUE)
endif()

# The packages of this build: its rows, or where it has none (a build
# folder of no preset, or a preset that ships nothing), those that any such
# build folder makes.
zorwol_artifacts("${ZORWOL_RELEASE_BUILD}")
if(NOT zorwol_artifact_files)
  if(WIN32)
    set(zorwol_artifact_formats zip)
    set(zorwol_artifact_files zorwol-${PROJECT_VERSION}-windows-x86_64.zip)
  else()
    if(CMAKE_CROSSCOMPILING)
      execute_process(COMMAND dpkg-architecture -t ${CMAKE_CXX_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
                      OUTPUT_VARIABLE architecture OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    else()
      execute_process(COMMAND dpkg --print-architecture
                      OUTPUT_VARIABLE architecture OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
    set(zorwol_artifact_formats deb)
    set(zorwol_artifact_files zorwol_${PROJECT_VERSION}-${ZORWOL_PACKAGE_REVISION}_${architecture}.deb)
    if(fully_static)
      list(APPEND zorwol_artifact_formats tarball)
      list(APPEND zorwol_artifact_files
           zorwol-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR}.tar.gz)
    endif()
  endif()
endif()
# Read by the package test: FORMAT=FILE of each.
set(ZORWOL_ARTIFACTS)
foreach(format file IN ZIP_LISTS zorwol_artifact_formats zorwol_artifact_files)
  list(APPEND ZORWOL_ARTIFACTS ${format}=${file})
endforeach()

set(CPACK_GENERATOR)
if(WIN32)
  include(${PROJECT_SOURCE_DIR}/cmake/windows-resources.cmake)
  include(${CMAKE_CURRENT_LIST_DIR}/zip/zip.cmake)
else()
  # What any install holds: the program, the manual page and the licence.
  include(GNUInstallDirs)
  install(TARGETS zorwol RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
  install(FILES ${PROJECT_BINARY_DIR}/zorwol.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT generic)
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT generic)
  include(${CMAKE_CURRENT_LIST_DIR}/deb/deb.cmake)
  if(fully_static)
    # A fully static program ships its notices.
    zorwol_notices(zorwol THIRD-PARTY-NOTICES)
    include(${CMAKE_CURRENT_LIST_DIR}/tarball/tarball.cmake)
    include(${CMAKE_CURRENT_LIST_DIR}/rpm/rpm.cmake)
  endif()
  add_custom_target(zorwol_package_files ALL DEPENDS ${package_files})
endif()

# A row that this build cannot make fails here, never goes missing.
foreach(format IN LISTS zorwol_artifact_formats)
  if(NOT format IN_LIST zorwol_made_formats)
    message(FATAL_ERROR "packaging/artifacts.tsv: the build '${ZORWOL_RELEASE_BUILD}' cannot make "
                        "a ${format} package")
  endif()
endforeach()

set(CPACK_PACKAGE_NAME zorwol)
set(CPACK_PACKAGE_VENDOR "zorwol developers")
set(CPACK_PACKAGE_CONTACT "${ZORWOL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${ZORWOL_SUMMARY}")
set(CPACK_PACKAGE_DESCRIPTION "${ZORWOL_DESCRIPTION}")
# The scripts strip the program and set times and modes, then remake each
# package as its format's folder says.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/before_packing.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/after_packing.cmake)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/packages.cmake)
set(CPACK_ZORWOL_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_ZORWOL_SOURCE_DATE_EPOCH ${ZORWOL_SOURCE_DATE_EPOCH})
set(CPACK_ZORWOL_STRIP ${CMAKE_STRIP})
# cpack runs the scripts that make the packages' bytes from CMake 3.19 on;
# an older one would make lesser packages without a word. Below it a
# release build stops, and any other has no cpack configuration, so that
# cpack refuses.
set(ZORWOL_PACKAGING_CMAKE 3.19)
if(CMAKE_VERSION VERSION_LESS ZORWOL_PACKAGING_CMAKE)
  if(ZORWOL_RELEASE_BUILD)
    message(FATAL_ERROR "The packages of a release need CMake ${ZORWOL_PACKAGING_CMAKE} or later")
  endif()
  message(STATUS "No packages: they need CMake ${ZORWOL_PACKAGING_CMAKE} or later")
else()
  include(CPack)
endif()
