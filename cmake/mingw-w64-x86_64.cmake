# Cross-compiles for 64-bit Windows with Debian's mingw-w64.
#
# ZORWOL_MINGW_THREADS picks GCC's thread model. zorwol.exe is built with
# win32 (g++-mingw-w64-x86-64-win32): one thread needs no thread library, and
# the program links none. GoogleTest needs std::mutex, which GCC 12's win32
# model lacks, so the unit tests are built with posix
# (g++-mingw-w64-x86-64-posix), whose libstdc++ links winpthreads in.
set(ZORWOL_MINGW_THREADS win32 CACHE STRING "GCC's thread model for Windows: win32 or posix")
set_property(CACHE ZORWOL_MINGW_THREADS PROPERTY STRINGS win32 posix)

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-${ZORWOL_MINGW_THREADS})
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-${ZORWOL_MINGW_THREADS})
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Cross-built tests run under wine, where it is installed, as tests/wine
# starts it.
find_program(ZORWOL_WINE wine)
if(ZORWOL_WINE)
  get_filename_component(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/wine
                         ABSOLUTE)
endif()
