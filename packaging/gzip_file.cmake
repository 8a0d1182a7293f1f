# Compresses a file that the .deb ships as Debian wants it, at most and with
# no name or time in it, so every build makes the same bytes:
#   cmake -DIN=source -DOUT=target -P gzip_file.cmake
include(${CMAKE_CURRENT_LIST_DIR}/execute.cmake)
zorwol_execute(COMMAND gzip -9 -n -c INPUT_FILE "${IN}" OUTPUT_FILE "${OUT}")
