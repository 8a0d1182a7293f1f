# The RPM of a fully static build: the program under /usr, its manual page,
# licence and notices, made by make_rpm.cmake with rpmbuild from the files
# that cpack stages.
install(FILES ${staged}/zorwol.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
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
  list(APPEND CPACK_GENERATOR External)
  set(CPACK_EXTERNAL_ENABLE_STAGING ON)
  set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${PROJECT_SOURCE_DIR}/packaging/rpm/make_rpm.cmake)
  set(CPACK_ZORWOL_RPM_RECIPE ${PROJECT_SOURCE_DIR}/packaging/rpm/zorwol.rpm.in)
  set(CPACK_ZORWOL_RPMBUILD ${ZORWOL_RPMBUILD})
  set(CPACK_ZORWOL_RPM_FILE ${rpm_file})
  set(CPACK_ZORWOL_RPM_MACHINE ${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_ZORWOL_RPM_CHANGELOG_DATE "${ZORWOL_RPM_CHANGELOG_DATE}")
  set(CPACK_ZORWOL_PACKAGE_REVISION ${ZORWOL_PACKAGE_REVISION})
  set(CPACK_ZORWOL_RPM_CHANGELOG "${ZORWOL_NEWS_RPM}")
endif()
