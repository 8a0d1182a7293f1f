# zorwol_artifacts(BUILD): the rows of packaging/artifacts.tsv that BUILD (a
# preset's name) makes, as the lists zorwol_artifact_formats and
# zorwol_artifact_files, one entry a row, VERSION and REVISION replaced. A
# line that is blank or begins with '#', after any white space, is no row,
# as artifacts.py reads the table too.
function(zorwol_artifacts build)
  set(formats)
  set(files)
  if(NOT build STREQUAL "")
    zorwol_table_rows("${build}" "")
  endif()
  set(zorwol_artifact_formats ${formats} PARENT_SCOPE)
  set(zorwol_artifact_files ${files} PARENT_SCOPE)
endfunction()

# zorwol_table_rows(BUILD FORMAT): the rows of that build, or of every one
# where BUILD is empty, and of that format, or of every one, as the lists
# formats and files in the caller's scope.
function(zorwol_table_rows build format)
  set(table ${PROJECT_SOURCE_DIR}/packaging/artifacts.tsv)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
  file(READ ${table} text)
  # Only the first three columns are read here: the rest may hold anything.
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(formats)
  set(files)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*(#|$)")
      continue()
    endif()
    if(NOT line MATCHES "^([^\t]+)\t([^\t]+)\t([^\t]+)\t[^\t]+\t[^\t]+\t[^\t]+$")
      message(FATAL_ERROR "packaging/artifacts.tsv: not six columns: '${line}'")
    endif()
    if(build STREQUAL "" OR CMAKE_MATCH_1 STREQUAL build)
      if(format STREQUAL "" OR CMAKE_MATCH_2 STREQUAL format)
        list(APPEND formats ${CMAKE_MATCH_2})
        string(REPLACE "VERSION" "${PROJECT_VERSION}" file "${CMAKE_MATCH_3}")
        string(REPLACE "REVISION" "${ZORWOL_PACKAGE_REVISION}" file "${file}")
        list(APPEND files ${file})
      endif()
    endif()
  endforeach()
  set(formats ${formats} PARENT_SCOPE)
  set(files ${files} PARENT_SCOPE)
endfunction()

# zorwol_release_file(FORMAT VARIABLE): the release's one file of that
# format, whatever build makes it, for a document that names it.
function(zorwol_release_file format variable)
  zorwol_table_rows("" ${format})
  list(LENGTH files count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "packaging/artifacts.tsv: not one ${format} but ${count}")
  endif()
  set(${variable} ${files} PARENT_SCOPE)
endfunction()

# zorwol_artifact_files_of(FORMAT VARIABLE): the files of that format.
function(zorwol_artifact_files_of format variable)
  set(found)
  foreach(row_format row_file IN ZIP_LISTS zorwol_artifact_formats zorwol_artifact_files)
    if(row_format STREQUAL format)
      list(APPEND found ${row_file})
    endif()
  endforeach()
  set(${variable} ${found} PARENT_SCOPE)
endfunction()

# zorwol_artifact_file_of(FORMAT VARIABLE): the one file of that format, or
# nothing; a build makes at most one of a format that names no architecture.
function(zorwol_artifact_file_of format variable)
  zorwol_artifact_files_of(${format} found)
  list(LENGTH found count)
  if(count GREATER 1)
    message(FATAL_ERROR "packaging/artifacts.tsv: more than one ${format} for one build")
  endif()
  set(${variable} ${found} PARENT_SCOPE)
endfunction()
