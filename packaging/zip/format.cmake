# The zip for Windows: flat, to unpack into the folder of the administrator's
# choice, the component zip, which make.py packs. Plain text with CR LF line
# ends: the readme for Windows and the licence; what is put into the readme
# keeps its own line ends.
if(NOT WIN32)
  return()
endif()
zorwol_default_artifact(zip zorwol-${PROJECT_VERSION}-windows-x86_64.zip)

# The readme names the release's zip and MSI, as the table does.
zorwol_release_file(zip ZORWOL_ZIP)
zorwol_release_file(msi ZORWOL_MSI)
set(ZORWOL_VERSION ${PROJECT_VERSION})
string(REPLACE "\n" "\r\n" ZORWOL_NEWS "${ZORWOL_NEWS}")
configure_file(packaging/zip/README.txt.in ${staged}/README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(LICENSE ${staged}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)

install(TARGETS zorwol RUNTIME DESTINATION . COMPONENT zip)
install(FILES ${staged}/README.txt ${staged}/LICENSE.txt ${staged}/THIRD-PARTY-NOTICES.txt
        DESTINATION . COMPONENT zip)

list(APPEND zorwol_made_formats zip)
