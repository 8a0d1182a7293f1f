# The zip for Windows: flat, to unpack into the folder of the administrator's
# choice. Plain text with CR LF line ends: the readme for Windows and the
# licence; what is put into the readme keeps its own line ends.
set(ZORWOL_VERSION ${PROJECT_VERSION})
string(REPLACE "\n" "\r\n" ZORWOL_NEWS "${ZORWOL_NEWS}")
configure_file(packaging/zip/README.txt.in ${staged}/README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(LICENSE ${staged}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)

zorwol_notices(zorwol.exe THIRD-PARTY-NOTICES.txt)
add_custom_target(zorwol_package_files ALL DEPENDS ${staged}/THIRD-PARTY-NOTICES.txt)

install(TARGETS zorwol RUNTIME DESTINATION .)
install(FILES ${staged}/README.txt ${staged}/LICENSE.txt ${staged}/THIRD-PARTY-NOTICES.txt
        DESTINATION .)

list(APPEND zorwol_made_formats zip)
zorwol_artifact_file_of(zip zip_file)
if(zip_file)
  list(APPEND CPACK_GENERATOR ZIP)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  string(REGEX REPLACE "\\.zip$" "" CPACK_PACKAGE_FILE_NAME "${zip_file}")
endif()
