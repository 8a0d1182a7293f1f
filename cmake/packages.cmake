# Read by cpack for each kind of package it makes from a fully static Linux
# build: what each holds, and its name.
if(CPACK_GENERATOR STREQUAL "TGZ")
  # The program, its manual page, licence and notices, in one folder.
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL tarball)
  set(CPACK_PACKAGE_FILE_NAME "zorwol-${CPACK_PACKAGE_VERSION}-linux-${CPACK_ZORWOL_MACHINE}")
elseif(CPACK_GENERATOR STREQUAL "External")
  # The RPM: the program under /usr, its manual page, licence and notices.
  set(CPACK_COMPONENTS_ALL program rpm)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
