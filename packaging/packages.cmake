# Read by cpack for each kind of package it makes: what each holds, and its
# name, from the rows of packaging/artifacts.tsv.
if(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL tarball)
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_ZORWOL_TARBALL_NAME}")
elseif(CPACK_GENERATOR STREQUAL "External")
  set(CPACK_COMPONENTS_ALL program rpm)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
