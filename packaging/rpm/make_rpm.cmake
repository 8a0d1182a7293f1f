# Run by cpack's External generator for a fully static Linux build: makes the
# RPM of its row from the staged files with rpmbuild and zorwol.rpm.in,
# the same bytes on every build of one commit (SOURCE_DATE_EPOCH for every
# time, a fixed build host, payload compressed alike).
include(${CMAKE_CURRENT_LIST_DIR}/../execute.cmake)
set(work ${CPACK_TEMPORARY_DIRECTORY}/rpmbuild)
set(staged ${work}/staged)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${staged})
# The components, each staged in a folder of its own, in one tree.
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  file(COPY ${CPACK_TEMPORARY_DIRECTORY}/${component}/ DESTINATION ${staged})
endforeach()

# Debian's summary begins in lower case, RPM's with a capital.
string(SUBSTRING "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}" 0 1 first)
string(SUBSTRING "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}" 1 -1 rest)
string(TOUPPER "${first}" first)
set(summary "${first}${rest}")
configure_file(${CPACK_ZORWOL_RPM_RECIPE} ${work}/zorwol.rpm @ONLY)

set(arch ${CPACK_ZORWOL_RPM_MACHINE})
zorwol_execute(
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${CPACK_ZORWOL_SOURCE_DATE_EPOCH} TZ=UTC0
    ${CPACK_ZORWOL_RPMBUILD} -bb --quiet --target ${arch}-linux
      --define "_topdir ${work}"
      --define "_rpmdir ${CPACK_PACKAGE_DIRECTORY}"
      --define "_rpmfilename ${CPACK_ZORWOL_RPM_FILE}"
      --define "_buildhost reproducible"
      --define "use_source_date_epoch_as_buildtime 1"
      --define "clamp_mtime_to_source_date_epoch 1"
      --define "_build_id_links none"
      --define "debug_package %{nil}"
      --define "__os_install_post %{nil}"
      --define "_binary_payload w9.gzdio"
      ${work}/zorwol.rpm)
set(CPACK_EXTERNAL_BUILT_PACKAGES ${CPACK_PACKAGE_DIRECTORY}/${CPACK_ZORWOL_RPM_FILE})
