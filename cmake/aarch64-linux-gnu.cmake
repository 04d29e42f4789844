# Cross-compiles the 64-bit ARM Linux executables (Debian's g++-aarch64-linux-gnu), linked
# statically so that they run on any 64-bit ARM Linux without its C++ runtime, and under
# qemu-aarch64 on the building machine.
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(OSPREL_CROSS_PREFIX aarch64-linux-gnu)
find_program(CMAKE_CXX_COMPILER NAMES ${OSPREL_CROSS_PREFIX}-g++ ${OSPREL_CROSS_PREFIX}-g++-12
  REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${OSPREL_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)

set(OSPREL_STATIC ON CACHE BOOL "Link the executables statically" FORCE)
set(OSPREL_TESTS OFF CACHE BOOL "Build the unit tests" FORCE)
