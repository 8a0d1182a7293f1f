# What zorwol ships, and how. The release's facts are read in facts.cmake;
# the rows of artifacts.tsv say which packages this build makes. The install
# rules are the one list of what goes where, each format's by a component of
# its own in its folder's format.cmake, which this file includes for every
# folder that has one; pack.py stages them once with cmake --install, and
# the format's folder makes its package from that tree and checks it
# (formats.py). Two builds of one commit give the same bytes.
# `cmake --build BUILD --target packages` makes them in BUILD.

include(${CMAKE_CURRENT_LIST_DIR}/facts.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/artifacts.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/notices/notices.cmake)

set(ZORWOL_RELEASE_BUILD "" CACHE STRING
    "The build of packaging/artifacts.tsv whose rows this build packs (a preset's name)")

if(WIN32)
  # The linker stamps a Windows program with this time.
  set_property(TARGET zorwol PROPERTY CXX_LINKER_LAUNCHER
               ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${ZORWOL_SOURCE_DATE_EPOCH})
endif()

# Folders that an install makes are 0755, whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The manual page, with the version and the date.
configure_file(doc/zorwol.1.in ${PROJECT_BINARY_DIR}/zorwol.1 @ONLY)

# The files that go beside the program, made in the build folder.
set(staged ${PROJECT_BINARY_DIR}/package)
set(zorwol_package_outputs)

set(fully_static FALSE)
if(ZORWOL_FULLY_STATIC AND NOT ZORWOL_SANITIZE AND NOT WIN32)
  set(fully_static TRUE)
endif()
# What the Linux program links statically: read by the package test too.
if(WIN32)
  set(ZORWOL_LINKED windows)
elseif(fully_static)
  set(ZORWOL_LINKED full)
elseif(ZORWOL_STATIC_RUNTIME AND NOT ZORWOL_SANITIZE)
  set(ZORWOL_LINKED runtime)
else()
  set(ZORWOL_LINKED dynamic)
endif()

# The packages of this build: its rows, or where it has none (a build
# folder of no preset, or a preset that ships nothing), those that any such
# build folder makes, which each format's folder names.
zorwol_artifacts("${ZORWOL_RELEASE_BUILD}")
set(zorwol_default_rows FALSE)
if(NOT zorwol_artifact_files)
  set(zorwol_default_rows TRUE)
endif()
# zorwol_default_artifact(FORMAT FILE): the package of that format that a
# build with no rows makes.
macro(zorwol_default_artifact format file)
  if(zorwol_default_rows)
    list(APPEND zorwol_artifact_formats ${format})
    list(APPEND zorwol_artifact_files ${file})
  endif()
endmacro()

# zorwol_json(VARIABLE TEXT): TEXT as a JSON string.
function(zorwol_json variable text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  string(REPLACE "\r" "\\r" text "${text}")
  string(REPLACE "\t" "\\t" text "${text}")
  set(${variable} "\"${text}\"" PARENT_SCOPE)
endfunction()
# zorwol_fact(KEY TEXT): a fact of packaging.json, which pack.py and the
# SBOMs read; the formats' rules add theirs too.
set(zorwol_facts "")
function(zorwol_fact key text)
  zorwol_json(value "${text}")
  set(zorwol_facts "${zorwol_facts},\n  \"${key}\": ${value}" PARENT_SCOPE)
endfunction()

if(WIN32)
  include(${PROJECT_SOURCE_DIR}/cmake/windows-resources.cmake)
  # The program's notices, beside it in the zip and the MSI.
  zorwol_static_parts(THIRD-PARTY-NOTICES.txt)
else()
  # What any install holds: the program, the manual page and the licence.
  include(GNUInstallDirs)
  install(TARGETS zorwol RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
  install(FILES ${PROJECT_BINARY_DIR}/zorwol.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT generic)
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT generic)
  if(fully_static)
    # A fully static program ships its notices.
    zorwol_static_parts(THIRD-PARTY-NOTICES)
  elseif(ZORWOL_LINKED STREQUAL "runtime")
    # For the .deb's Static-Built-Using, read with Python and Debian's
    # tools: a build without them, the README's first, needs neither (and
    # packs no .deb).
    find_program(ZORWOL_DPKG_QUERY dpkg-query)
    find_package(Python3 COMPONENTS Interpreter)
    if(ZORWOL_DPKG_QUERY AND Python3_Interpreter_FOUND)
      zorwol_static_parts()
    endif()
  endif()
endif()
# Every format's install rules: each folder says whether this build makes
# its packages.
file(GLOB format_rules LIST_DIRECTORIES false ${CMAKE_CURRENT_LIST_DIR}/*/format.cmake)
list(SORT format_rules)
foreach(rules IN LISTS format_rules)
  include(${rules})
endforeach()
add_custom_target(zorwol_package_files ALL DEPENDS ${zorwol_package_outputs})

# A row that this build cannot make fails here, never goes missing.
foreach(format IN LISTS zorwol_artifact_formats)
  if(NOT format IN_LIST zorwol_made_formats)
    message(FATAL_ERROR "packaging/artifacts.tsv: the build '${ZORWOL_RELEASE_BUILD}' cannot make "
                        "a ${format} package")
  endif()
endforeach()

# The facts that pack.py and the SBOMs read, packaging.json in the build
# folder: what every format shares, the rows, and the formats' own.
set(rows "")
foreach(format file IN ZIP_LISTS zorwol_artifact_formats zorwol_artifact_files)
  string(APPEND rows ", [\"${format}\", \"${file}\"]")
endforeach()
string(SUBSTRING "${rows}" 2 -1 rows)
set(format_facts "${zorwol_facts}")
set(zorwol_facts "")
zorwol_fact(version "${PROJECT_VERSION}")
zorwol_fact(revision "${ZORWOL_PACKAGE_REVISION}")
zorwol_fact(maintainer "${ZORWOL_MAINTAINER}")
zorwol_fact(summary "${ZORWOL_SUMMARY}")
zorwol_fact(description "${ZORWOL_DESCRIPTION}")
zorwol_fact(section "${ZORWOL_SECTION}")
zorwol_fact(priority "${ZORWOL_PRIORITY}")
zorwol_fact(news "${ZORWOL_NEWS}")
zorwol_fact(strip "${CMAKE_STRIP}")
zorwol_fact(linked "${ZORWOL_LINKED}")
zorwol_fact(objdump "${CMAKE_OBJDUMP}")
zorwol_fact(cmake "${CMAKE_COMMAND}")
string(SUBSTRING "${zorwol_facts}" 1 -1 zorwol_facts)
file(WRITE ${PROJECT_BINARY_DIR}/packaging.json
     "{${zorwol_facts},\n  \"epoch\": ${ZORWOL_SOURCE_DATE_EPOCH},\n  \"artifacts\": [${rows}]${format_facts}\n}\n")

# Stages the install rules once and makes each row's package in the build
# folder.
find_package(Python3 COMPONENTS Interpreter)
add_custom_target(packages
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/packaging/pack.py ${PROJECT_BINARY_DIR}
          ${PROJECT_BINARY_DIR}
  VERBATIM)
add_dependencies(packages zorwol zorwol_package_files)
