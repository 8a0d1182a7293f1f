# The release's facts, each read or formatted here once: its dates, the time
# that binaries and packages carry, its section of NEWS, and who makes it.

# The release date as seconds since 1970, and as Debian's and RPM's
# changelogs write it.
include(${CMAKE_CURRENT_LIST_DIR}/release_date.cmake)
zorwol_release_date("${ZORWOL_RELEASE_DATE}")

# The time that binaries and packages carry instead of the build's:
# SOURCE_DATE_EPOCH where it is set, else the time of the last commit where
# the source folder is the top of its own git work tree, else the release
# date.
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
    get_filename_component(source_dir "${PROJECT_SOURCE_DIR}" REALPATH)
    if(top STREQUAL "")
      set(own_repository FALSE)
    else()
      get_filename_component(top "${top}" REALPATH)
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

# The release's section of NEWS, its list without the heading, which the
# Debian and RPM changelogs and the Windows readme carry.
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
# In RPM's form: as NEWS writes it, with no macro in it.
string(REPLACE "%" "%%" ZORWOL_NEWS_RPM "${ZORWOL_NEWS}")

# Who makes the package, and what it says of itself: Debian's control.
file(READ packaging/debian/control control)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS packaging/debian/control)
string(REGEX MATCH "\nMaintainer: ([^\n]+)" _ "${control}")
set(ZORWOL_MAINTAINER "${CMAKE_MATCH_1}")
string(REGEX MATCH "\nSection: ([^\n]+)" _ "${control}")
set(ZORWOL_SECTION "${CMAKE_MATCH_1}")
string(REGEX MATCH "\nPriority: ([^\n]+)" _ "${control}")
set(ZORWOL_PRIORITY "${CMAKE_MATCH_1}")
string(REGEX MATCH "\nDescription: ([^\n]+)\n(( [^\n]*\n?)*)" _ "${control}")
set(ZORWOL_SUMMARY "${CMAKE_MATCH_1}")
string(REGEX REPLACE "(^|\n) \\.?" "\\1" ZORWOL_DESCRIPTION "${CMAKE_MATCH_2}")
string(STRIP "${ZORWOL_DESCRIPTION}" ZORWOL_DESCRIPTION)

file(READ LICENSE licence)
string(REGEX MATCH "Copyright \\(c\\) [^\n]+" ZORWOL_COPYRIGHT "${licence}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE)
