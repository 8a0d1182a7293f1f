# zorwol_notices(PROGRAM FILE): the notices of what the static link takes
# from the toolchain, read off the link's map and the toolchain's own
# copyright files, into the staged FILE.
function(zorwol_notices program file)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  target_link_options(zorwol PRIVATE -Wl,-Map=${PROJECT_BINARY_DIR}/zorwol.map)
  set(notices ${PROJECT_SOURCE_DIR}/packaging/notices/notices.py)
  add_custom_command(OUTPUT ${staged}/${file}
    COMMAND ${Python3_EXECUTABLE} ${notices} ${program} ${PROJECT_BINARY_DIR}/zorwol.map
            ${staged}/${file}
    DEPENDS zorwol ${notices} VERBATIM)
endfunction()
