# Cross-compiles the 64-bit ARM Linux executables, linked statically so that they run on any
# 64-bit ARM Linux without its C++ runtime, and under qemu-aarch64 on the building machine.
# With Debian's g++-aarch64-linux-gnu where it is installed; Debian does not install it beside
# g++-multilib (the 32-bit build's), so otherwise with clang aimed at the same target, which
# links against the cross libraries that package rests on (libstdc++-12-dev-arm64-cross,
# binutils-aarch64-linux-gnu), installable beside g++-multilib.
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(OSPREL_CROSS_PREFIX aarch64-linux-gnu)
find_program(OSPREL_CROSS_GXX NAMES ${OSPREL_CROSS_PREFIX}-g++ ${OSPREL_CROSS_PREFIX}-g++-12)
if(OSPREL_CROSS_GXX)
  set(CMAKE_CXX_COMPILER ${OSPREL_CROSS_GXX})
else()
  find_program(CMAKE_CXX_COMPILER NAMES clang++ clang++-14 REQUIRED)
  set(CMAKE_CXX_COMPILER_TARGET ${OSPREL_CROSS_PREFIX})
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${OSPREL_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)

set(OSPREL_STATIC ON CACHE BOOL "Link the executables statically" FORCE)
set(OSPREL_TESTS OFF CACHE BOOL "Build the unit tests" FORCE)
