# zorwol_static_parts([FILE]): what the program's static link takes from the
# toolchain, read off the link's map once by notices.py: the manifest
# zorwol.parts.json in the build folder, which the .deb's Static-Built-Using
# and the SBOMs read, and, where FILE is named, the notices into the staged
# FILE. Both are added to zorwol_package_outputs.
function(zorwol_static_parts)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  target_link_options(zorwol PRIVATE -Wl,-Map=${PROJECT_BINARY_DIR}/zorwol.map)
  set(notices ${PROJECT_SOURCE_DIR}/packaging/notices/notices.py)
  set(manifest ${PROJECT_BINARY_DIR}/zorwol.parts.json)
  set(file -)
  set(outputs ${manifest})
  if(ARGC GREATER 0)
    set(file ${staged}/${ARGV0})
    list(APPEND outputs ${file})
  endif()
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${Python3_EXECUTABLE} ${notices} $<TARGET_FILE_NAME:zorwol>
            ${PROJECT_BINARY_DIR}/zorwol.map ${file} ${manifest}
    DEPENDS zorwol ${notices} VERBATIM)
  set(zorwol_package_outputs ${zorwol_package_outputs} ${outputs} PARENT_SCOPE)
endfunction()
