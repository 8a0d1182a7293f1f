# 64-bit ARM Linux (Debian's arm64), with g++-aarch64-linux-gnu; tests under
# qemu-user's qemu-aarch64 on the Cortex-A53 of the small boards.
set(ZORWOL_TRIPLE aarch64-linux-gnu)
set(ZORWOL_QEMU qemu-aarch64)
set(ZORWOL_QEMU_CPUS cortex-a53)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
