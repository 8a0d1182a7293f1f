# The version resource and the manifest, compiled into zorwol.exe.
enable_language(RC)
# The whole version, a patch release's third number included.
set(patch 0)
if(NOT PROJECT_VERSION_PATCH STREQUAL "")
  set(patch ${PROJECT_VERSION_PATCH})
endif()
set(ZORWOL_VERSION_DOTS ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${patch}.0)
string(REPLACE "." "," ZORWOL_VERSION_COMMAS ${ZORWOL_VERSION_DOTS})
set(ZORWOL_MANIFEST ${PROJECT_SOURCE_DIR}/packaging/windows/zorwol.manifest)
configure_file(packaging/windows/zorwol.rc.in ${PROJECT_BINARY_DIR}/zorwol.rc @ONLY)
target_sources(zorwol PRIVATE ${PROJECT_BINARY_DIR}/zorwol.rc)
set_property(SOURCE ${PROJECT_BINARY_DIR}/zorwol.rc APPEND PROPERTY OBJECT_DEPENDS
             ${ZORWOL_MANIFEST})
