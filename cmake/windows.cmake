# The Windows build (mingw-w64): how julia-viewer.exe is linked, and the zip
# CPack makes of it, julia-viewer-<version>-win64.zip.

# The C and C++ runtimes and winpthread linked in, so the executable needs
# no DLL but Windows' own and SDL2.dll. Console subsystem (mingw's default):
# the report line of a failure reaches standard output.
target_link_options(julia-viewer PRIVATE -static)

# One folder to unzip anywhere: the executable, SDL2.dll beside it, the
# licence and a read-me.
install(FILES $<TARGET_FILE:SDL2::SDL2> DESTINATION ${CMAKE_INSTALL_BINDIR})
if(EXISTS ${CMAKE_SOURCE_DIR}/LICENSE)
  install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_BINDIR}
    RENAME LICENSE.txt)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/data/windows/README.txt
  DESTINATION ${CMAKE_INSTALL_BINDIR})

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
# Read when packing: dates the zip's entries by the last commit.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/package_date.cmake)
set(CPACK_JULIA_SOURCE_DIR ${CMAKE_SOURCE_DIR})
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/zip_in_order.cmake)
include(CPack)
