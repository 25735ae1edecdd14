# Release builds for Linux are hardened the way Debian builds its packages
# (dpkg-buildflags): a position-independent executable, stack protector,
# _FORTIFY_SOURCE, stack clash protection, and full RELRO with immediate
# binding. None of it touches floating point, so the image stays the same.
#
# Only for ELF targets built by GCC or Clang: the same CMakeLists also builds
# for Windows with MinGW, whose linker knows no -z options and whose
# _FORTIFY_SOURCE and stack protector need libssp.
#
# Any build, of any type, also maps the source and build folders to fixed
# names, so no path of this machine ends up in the binary (__FILE__, debug
# information) and the same commit builds the same bytes in any folder.

if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  return()
endif()

add_compile_options(
  "-ffile-prefix-map=${PROJECT_SOURCE_DIR}=."
  "-ffile-prefix-map=${PROJECT_BINARY_DIR}=build")

if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()

include(CheckCXXCompilerFlag)
include(CheckPIESupported)
check_pie_supported(LANGUAGES C CXX)
# Executables are linked with -pie; static libraries that go into them are
# compiled to match, shared ones are -fPIC as always.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

set(release "$<OR:$<CONFIG:Release>,$<CONFIG:RelWithDebInfo>,$<CONFIG:MinSizeRel>>")
set(hardening_compile -fstack-protector-strong -U_FORTIFY_SOURCE
  -D_FORTIFY_SOURCE=2)
# Not every compiler has it for every target (clang 14 has none for AArch64,
# and only warns that it ignores the flag, hence -Werror for the check).
include(CMakePushCheckState)
cmake_push_check_state()
set(CMAKE_REQUIRED_FLAGS -Werror)
check_cxx_compiler_flag(-fstack-clash-protection JULIA_HAVE_STACK_CLASH)
cmake_pop_check_state()
if(JULIA_HAVE_STACK_CLASH)
  list(APPEND hardening_compile -fstack-clash-protection)
endif()
add_compile_options("$<${release}:${hardening_compile}>")
add_link_options("$<${release}:LINKER:-z,relro;LINKER:-z,now>")
unset(release)
unset(hardening_compile)
