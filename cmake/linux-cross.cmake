# Cross-compiles for Linux on another processor with Debian's cross
# toolchains; included by the toolchain file of each, which names its GNU
# triple (ZORWOL_TRIPLE), processor, qemu-user emulator (ZORWOL_QEMU) and
# the cores to test on (ZORWOL_QEMU_CPUS: the first for every test, each
# other for the black-box table once more).
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${ZORWOL_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${ZORWOL_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${ZORWOL_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Cross-built programs and tests run under qemu-user, where it is installed,
# with the target's C library from the cross toolchain for those that load it.
find_program(ZORWOL_QEMU_PROGRAM ${ZORWOL_QEMU})
if(ZORWOL_QEMU_PROGRAM)
  list(GET ZORWOL_QEMU_CPUS 0 cpu)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZORWOL_QEMU_PROGRAM} -cpu ${cpu} -L /usr/${ZORWOL_TRIPLE})
endif()
