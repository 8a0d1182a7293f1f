# Writes the tarball's README with the oldest Linux that the program runs on,
# as its own ELF ABI note says:
#   cmake -DREADELF=readelf -DPROGRAM=zorwol -DIN=README.in -DOUT=README
#         -DVERSION=2.0 -DMACHINE=x86_64 -P readme.cmake
execute_process(COMMAND ${READELF} -n ${PROGRAM} OUTPUT_VARIABLE notes RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT notes MATCHES "OS: Linux, ABI: ([0-9]+\\.[0-9]+)\\.")
  message(FATAL_ERROR "${PROGRAM} has no ELF note of the oldest Linux it runs on")
endif()
set(ZORWOL_OLDEST_LINUX ${CMAKE_MATCH_1})
set(PROJECT_VERSION ${VERSION})
set(CMAKE_SYSTEM_PROCESSOR ${MACHINE})
configure_file(${IN} ${OUT} @ONLY)
