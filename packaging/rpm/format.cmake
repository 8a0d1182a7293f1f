# The RPM of a fully static build: the program under /usr, its manual page,
# licence and notices, the components program and rpm, which make.py packs
# with rpmbuild and zorwol.rpm.in.
if(NOT fully_static)
  return()
endif()

install(FILES ${PROJECT_BINARY_DIR}/zorwol.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT rpm EXCLUDE_FROM_ALL)
install(FILES LICENSE ${staged}/THIRD-PARTY-NOTICES
        DESTINATION ${CMAKE_INSTALL_DATADIR}/licenses/zorwol COMPONENT rpm EXCLUDE_FROM_ALL)

list(APPEND zorwol_made_formats rpm)
zorwol_artifact_file_of(rpm rpm_file)
if(rpm_file)
  # A row asks for it: a machine without rpmbuild cannot build this preset.
  find_program(ZORWOL_RPMBUILD rpmbuild)
  if(NOT ZORWOL_RPMBUILD)
    message(FATAL_ERROR "The RPM of packaging/artifacts.tsv needs rpmbuild: install rpm")
  endif()
  zorwol_fact(rpmbuild "${ZORWOL_RPMBUILD}")
  zorwol_fact(rpm_machine "${CMAKE_SYSTEM_PROCESSOR}")
  zorwol_fact(rpm_changelog_date "${ZORWOL_RPM_CHANGELOG_DATE}")
  zorwol_fact(rpm_changelog "${ZORWOL_NEWS_RPM}")
endif()
