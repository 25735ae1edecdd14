# The Debian package, written by `cpack -G DEB` in a Release build folder as
# julia-viewer_<version>_<architecture>.deb.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME julia-viewer)
set(CPACK_PACKAGE_VENDOR "The julia-viewer developers")
set(CPACK_PACKAGE_CONTACT
  "julia-viewer maintainers <maintainers@users.noreply.c-seed-07ec6da6.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "viewer of a Julia set fractal as it builds up")
set(CPACK_PACKAGE_DESCRIPTION "\
Julia Set Viewer draws one fixed fractal, the Julia set of z -> z^2 + c
for c = -0.70176 - 0.3842i, in a 640 x 480 window. The picture builds up
progressively, from a sparse lattice of dots to the full image, in 64
passes about 50 ms apart, then stays on screen until the window is closed.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries the binary links, from dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What SDL opens with dlopen for its accelerated renderer, which no linker
# sees. Found by installing the package into fresh Debian 12 roots
# (packaging/debian/fresh-root-install.sh): with the linked libraries alone, or
# with EGL alone, or with GL alone, SDL finds no accelerated render driver;
# EGL (the offscreen driver's way to a context) and GL (the OpenGL renderer,
# and GLX for the X11 driver) with Mesa's drivers (llvmpipe where there is
# no GPU) draw the image.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libegl1, libgl1, libgl1-mesa-dri")

# Folders in the package as Debian has them. CMake applies the umask on top
# of these, so under umask 077 they alone would still give rwx------: the
# pre-build script below is what fixes that case.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE
  GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)

# Read when cpack runs, not when CMake configures: dates the package by the
# last commit, so the same commit gives the same bytes.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package_date.cmake)
set(CPACK_JULIA_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_JULIA_OBJCOPY "${CMAKE_OBJCOPY}")
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/cpack_pre_build.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/cpack_post_build.cmake)

include(CPack)
