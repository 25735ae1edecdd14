# Cross-compiles for arm64 (aarch64) Linux with Debian's aarch64-linux-gnu
# gcc, against Debian's own arm64 packages installed through multiarch
# (/usr/lib/aarch64-linux-gnu). scripts/arm64.sh installs all of it.
#
#   cmake -S . -B build-arm64 --toolchain cmake/aarch64-linux-gnu.cmake

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

# Another compiler may be given on the command line (clang with
# CMAKE_<LANG>_COMPILER_TARGET=aarch64-linux-gnu, say).
if(NOT CMAKE_C_COMPILER)
  set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
endif()
if(NOT CMAKE_CXX_COMPILER)
  set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
endif()

# The libraries live in the multiarch folders under /, not in the cross
# compiler's own /usr/aarch64-linux-gnu; find_package(SDL2 CONFIG) only finds
# /usr/lib/aarch64-linux-gnu/cmake/SDL2 with / among the roots.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# CTest and GoogleTest's discovery run the test programs through this. binfmt
# may not be registered (containers rarely have it), so the emulator is called
# by name. The arm64 loader and libraries are where multiarch put them, so it
# needs no -L.
find_program(JULIA_QEMU_AARCH64 qemu-aarch64-static)
if(JULIA_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${JULIA_QEMU_AARCH64})
endif()
