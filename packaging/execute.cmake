# zorwol_execute(ARG...): execute_process(ARG...), failing when any of its
# commands fails, as COMMAND_ERROR_IS_FATAL does from CMake 3.19 on.
function(zorwol_execute)
  execute_process(${ARGN} RESULTS_VARIABLE results)
  foreach(result IN LISTS results)
    if(NOT result EQUAL 0)
      string(REPLACE ";" " " command "${ARGN}")
      message(FATAL_ERROR "failed (${result}): ${command}")
    endif()
  endforeach()
endfunction()
