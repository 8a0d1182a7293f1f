# 32-bit ARM Linux from ARMv5TE on, with Debian's armel cross compiler
# (g++-arm-linux-gnueabi). Fully static, the program loads nothing, so one
# program runs on ARMv6 (Raspberry Pi Zero and 1), on ARM926 NAS boxes and on
# every ARMv7 and ARMv8 system in 32-bit mode, whatever float ABI its system
# uses; tests under qemu-user's qemu-arm on the oldest of those cores.
set(ZORWOL_TRIPLE arm-linux-gnueabi)
set(ZORWOL_QEMU qemu-arm)
set(ZORWOL_QEMU_CPUS arm926 arm1176)
set(CMAKE_SYSTEM_PROCESSOR arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
