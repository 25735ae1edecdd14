# SDL2 for a cross build (Windows, the browser), built at configure time from
# Debian's own source package of the version the Linux build uses, with this
# build's toolchain file.
#
# The result is kept in a cache of this machine's, outside any build folder
# (JULIA_SDL2_CACHE, by default ~/.cache/julia-viewer), in a folder named by
# SDL's version and a key of the toolchain file, the compilers and SDL's
# options: a change to any of them builds it anew, and a fresh clone or a
# second build folder finds it ready. A lock keeps two configures from
# building it at once. Each time it is built, it is built twice, in two
# folders, and kept only if both come out the same, byte for byte.
#
# SDL2_DIR then points at it for find_package(SDL2 CONFIG). SDL is configured
# by a cmake of its own, so none of this project's settings (warnings as
# errors among them) reach its targets, and its installed package has every
# target the native one has, SDL2::SDL2main included.

set(JULIA_SDL2_CACHE "" CACHE PATH
  "Where SDL2 built from source is kept (default: ~/.cache/julia-viewer)")
set(cache "${JULIA_SDL2_CACHE}")
if(NOT cache)
  if(DEFINED ENV{XDG_CACHE_HOME})
    set(cache "$ENV{XDG_CACHE_HOME}/julia-viewer")
  else()
    set(cache "$ENV{HOME}/.cache/julia-viewer")
  endif()
endif()

execute_process(COMMAND dpkg --print-architecture
  OUTPUT_VARIABLE arch OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(
  COMMAND dpkg-query -W -f=\${Version} libsdl2-dev:${arch}
  OUTPUT_VARIABLE version RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "libsdl2-dev is not installed: its version is the one "
    "built from source")
endif()
set(source "${cache}/libsdl2-${version}")

# What each platform needs of SDL.
if(WIN32)
  # SDL2.dll beside the executable, as SDL's own Windows builds ship it.
  set(sdl_options -DSDL_SHARED=ON -DSDL_STATIC=OFF)
elseif(EMSCRIPTEN)
  # A static library linked into the page's one .wasm. No threads: a page
  # with them needs cross-origin isolation headers, which not every static
  # host can send, and the viewer runs on one thread. SDL's renderer names
  # its source files (__FILE__) in the library: they are named from SDL's
  # own folder, not this machine's cache.
  set(sdl_options -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_THREADS=OFF
    -DSDL_PTHREADS=OFF)
  # Only what the viewer uses (video, render, events, timers), so the page
  # carries no other subsystem; and no internal assertions, whose messages
  # and checks it would carry too.
  foreach(unused AUDIO JOYSTICK HAPTIC HIDAPI SENSOR POWER FILE FILESYSTEM
      LOCALE MISC DUMMYVIDEO OFFSCREEN)
    list(APPEND sdl_options -DSDL_${unused}=OFF)
  endforeach()
  # Small rather than fast (the passes spend their time in the program),
  # and as LLVM bitcode, so the page's link optimizes SDL and the program
  # together.
  list(APPEND sdl_options -DSDL_ASSERTIONS=disabled
    "-DCMAKE_C_FLAGS=-ffile-prefix-map=${source}=libsdl2 -flto"
    "-DCMAKE_C_FLAGS_RELEASE=-Oz -DNDEBUG")
else()
  message(FATAL_ERROR "No SDL2 from source for ${CMAKE_SYSTEM_NAME}")
endif()
list(APPEND sdl_options -DCMAKE_BUILD_TYPE=Release -DSDL_TEST=OFF
  -DSDL_CCACHE=OFF)

file(READ "${CMAKE_TOOLCHAIN_FILE}" toolchain)
string(SHA256 key "${version}\n${toolchain}\n${CMAKE_C_COMPILER}\n\
${CMAKE_C_COMPILER_VERSION}\n${CMAKE_CXX_COMPILER}\n${sdl_options}")
string(SUBSTRING "${key}" 0 16 key)
set(prefix "${cache}/sdl2-${version}-${CMAKE_SYSTEM_NAME}-${key}")
set(stamp "${prefix}/.built")

file(MAKE_DIRECTORY "${cache}")
file(LOCK "${cache}/sdl2.lock" TIMEOUT 3600)
if(NOT EXISTS "${stamp}")
  message(STATUS "SDL2 ${version} for ${CMAKE_SYSTEM_NAME}: building "
    "into ${prefix}")
  execute_process(
    COMMAND bash "${PROJECT_SOURCE_DIR}/scripts/fetch-sdl-source.sh" "${source}"
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Could not fetch the source of libsdl2 ${version}")
  endif()
  # As many jobs as the build of the viewer is given, or every core.
  if(DEFINED ENV{CMAKE_BUILD_PARALLEL_LEVEL})
    set(jobs "$ENV{CMAKE_BUILD_PARALLEL_LEVEL}")
  else()
    cmake_host_system_information(RESULT jobs QUERY NUMBER_OF_LOGICAL_CORES)
  endif()
  execute_process(
    COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/build-sdl2-twice.sh" "${source}"
      "${prefix}" "${jobs}" -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
      ${sdl_options}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Could not build SDL2 ${version}")
  endif()
  file(TOUCH "${stamp}")
endif()
file(LOCK "${cache}/sdl2.lock" RELEASE)

set(SDL2_DIR "${prefix}/lib/cmake/SDL2" CACHE PATH "SDL2 built from source"
  FORCE)
unset(cache)
unset(source)
unset(sdl_options)
unset(toolchain)
unset(key)
unset(prefix)
unset(stamp)
