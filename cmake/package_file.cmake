# Makes one file that the packages ship from its source, the same bytes on
# every build:
#   cmake -DFORM=gzip|crlf -DIN=source -DOUT=target -P package_file.cmake
# gzip: compressed as Debian wants it, at most and without name or time;
# crlf: a text with CR LF line ends, for Windows.
if(FORM STREQUAL "gzip")
  execute_process(COMMAND gzip -9 -n -c INPUT_FILE "${IN}" OUTPUT_FILE "${OUT}"
                  COMMAND_ERROR_IS_FATAL ANY)
  return()
endif()

if(NOT FORM STREQUAL "crlf")
  message(FATAL_ERROR "unknown FORM '${FORM}'")
endif()
file(READ "${IN}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}" "${text}")
