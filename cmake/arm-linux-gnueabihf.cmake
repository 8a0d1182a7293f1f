# 32-bit ARM Linux with hardware floating point (Debian's armhf), with
# g++-arm-linux-gnueabihf; tests under qemu-user's qemu-arm.
set(ZORWOL_TRIPLE arm-linux-gnueabihf)
set(ZORWOL_QEMU qemu-arm)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
