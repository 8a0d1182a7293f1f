# The tarball of a fully static build, for any Linux of its processor: one
# folder named as the tarball, holding the program, its manual page, the
# licence and the notices. remake.cmake, run after packing, remakes it with
# GNU tar.
install(TARGETS zorwol RUNTIME DESTINATION . COMPONENT tarball EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_BINARY_DIR}/zorwol.1 LICENSE ${staged}/THIRD-PARTY-NOTICES
        DESTINATION . COMPONENT tarball EXCLUDE_FROM_ALL)

list(APPEND zorwol_made_formats tarball)
zorwol_artifact_file_of(tarball tarball_file)
if(tarball_file)
  list(APPEND CPACK_GENERATOR TGZ)
  string(REGEX REPLACE "\\.tar\\.gz$" "" CPACK_ZORWOL_TARBALL_NAME "${tarball_file}")
endif()
