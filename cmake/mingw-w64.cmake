# Cross-compiles the 64-bit Windows executables with MinGW-w64 (Debian's g++-mingw-w64-x86-64).
# The posix-threads variant of the compiler provides std::thread, std::mutex and
# std::condition_variable; everything is linked statically, so osprel.exe needs no DLL of its
# own beside it.
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(OSPREL_MINGW_PREFIX x86_64-w64-mingw32)
find_program(CMAKE_CXX_COMPILER NAMES ${OSPREL_MINGW_PREFIX}-g++-posix ${OSPREL_MINGW_PREFIX}-g++
  REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${OSPREL_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${OSPREL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

set(OSPREL_STATIC ON CACHE BOOL "Link the executables statically" FORCE)
set(OSPREL_TESTS OFF CACHE BOOL "Build the unit tests" FORCE)
