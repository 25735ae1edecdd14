# The Windows download, julia-viewer-<version>-win64.zip, written by cpack in
# a Windows build folder: one folder to unzip anywhere, with the executable,
# SDL2.dll beside it, the licence and a read-me.

install(IMPORTED_RUNTIME_ARTIFACTS SDL2::SDL2
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_BINDIR}
  RENAME LICENSE.txt)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/README.txt
  DESTINATION ${CMAKE_INSTALL_BINDIR})

set(CPACK_GENERATOR ZIP)
# The name of the packages and of the folder the zip holds.
set(JULIA_WINDOWS_PACKAGE ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_FILE_NAME ${JULIA_WINDOWS_PACKAGE})
# Read when packing: dates the zip's entries by the last commit.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package_date.cmake)
set(CPACK_JULIA_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/zip_in_order.cmake)
include(CPack)
