# The tarball of a fully static build, for any Linux of its processor: one
# folder named as the tarball, holding the program, its manual page, the
# licence, the notices and a README, as the component tarball, which
# make.py packs with GNU tar.
if(NOT fully_static)
  return()
endif()
zorwol_default_artifact(tarball zorwol-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR}.tar.gz)

# Its README names the oldest Linux that the program runs on, read off the
# program once it is linked.
add_custom_command(OUTPUT ${staged}/README
  COMMAND ${CMAKE_COMMAND} -DREADELF=${CMAKE_READELF} -DPROGRAM=$<TARGET_FILE:zorwol>
          -DIN=${PROJECT_SOURCE_DIR}/packaging/tarball/README.in -DOUT=${staged}/README
          -DVERSION=${PROJECT_VERSION} -DMACHINE=${CMAKE_SYSTEM_PROCESSOR}
          -P ${PROJECT_SOURCE_DIR}/packaging/tarball/readme.cmake
  DEPENDS zorwol packaging/tarball/README.in packaging/tarball/readme.cmake VERBATIM)
list(APPEND zorwol_package_outputs ${staged}/README)
install(TARGETS zorwol RUNTIME DESTINATION . COMPONENT tarball EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_BINARY_DIR}/zorwol.1 LICENSE ${staged}/THIRD-PARTY-NOTICES
              ${staged}/README
        DESTINATION . COMPONENT tarball EXCLUDE_FROM_ALL)

list(APPEND zorwol_made_formats tarball)
