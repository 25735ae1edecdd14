# The Windows downloads, written by cpack in a Windows build folder:
# julia-viewer-<version>-win64.exe, the installer (NSIS), and
# julia-viewer-<version>-win64.zip, the portable choice: one folder to unzip
# anywhere. Both hold the two executables, SDL2.dll beside them, the licence
# and a read-me.

install(IMPORTED_RUNTIME_ARTIFACTS SDL2::SDL2
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_BINDIR}
  RENAME LICENSE.txt)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/README.txt
  DESTINATION ${CMAKE_INSTALL_BINDIR})

set(CPACK_GENERATOR ZIP NSIS)
# The name of the packages and of the folder the zip holds.
set(JULIA_WINDOWS_PACKAGE ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_FILE_NAME ${JULIA_WINDOWS_PACKAGE})
set(CPACK_PACKAGE_VENDOR "${JULIA_COPYRIGHT_HOLDER}")
# The strings below reach the NSIS script as they are written here,
# backslashes included.
set(CPACK_VERBATIM_VARIABLES ON)
# Read when packing: dates the zip's entries by the last commit.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package_date.cmake)
set(CPACK_JULIA_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/nsis_in_order.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/zip_in_order.cmake)

# The installer: Program Files\Julia Set Viewer, after the licence page, with
# a Start Menu folder "Julia Set Viewer" (or the user's choice) holding the
# viewer's shortcut and "Uninstall".
set(CPACK_NSIS_PACKAGE_NAME "Julia Set Viewer")
set(CPACK_NSIS_DISPLAY_NAME "Julia Set Viewer")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Julia Set Viewer")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_NSIS_MUI_ICON ${JULIA_ICO})
set(CPACK_NSIS_MUI_UNIICON ${JULIA_ICO})
# "Apps and features" keeps the entry under Uninstall\julia-viewer, without
# the version, so that the next version's installer finds this one and
# uninstalls it first.
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY julia-viewer)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_INSTALLED_ICON_NAME julia-viewerw.exe)
# A 64-bit installer: Debian's default stub is 32-bit, which a Windows
# without its 32-bit part (or a 64-bit-only Wine) cannot run. makensis stores
# each file's date unless told not to, and those would differ per build.
set(CPACK_NSIS_DEFINES "Target amd64-unicode\nSetDateSave off\n!include FileFunc.nsh")
# The Start Menu's shortcut starts the windowless twin, in the installation
# folder.
set(uninstall_key
  "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\julia-viewer")
set(CPACK_NSIS_CREATE_ICONS_EXTRA "\
  SetOutPath \"$INSTDIR\"
  CreateShortCut \"$SMPROGRAMS\\$STARTMENU_FOLDER\\Julia Set Viewer.lnk\" \"$INSTDIR\\julia-viewerw.exe\"")
# Run twice by the uninstaller, with $MUI_TEMP the Start Menu folder
# recorded under the vendor's key and then the one recorded in the
# uninstall entry (the user's choice). By then CPack's uninstaller has
# removed its key under the vendor's, and leaves the vendor's key empty:
# that goes too.
set(CPACK_NSIS_DELETE_ICONS_EXTRA "\
  Delete \"$SMPROGRAMS\\$MUI_TEMP\\Julia Set Viewer.lnk\"
  DeleteRegKey /ifempty SHCTX \"Software\\${CPACK_PACKAGE_VENDOR}\"")
# CPack writes NoModify and NoRepair as strings, which Windows reads as
# DWORDs only; and the size "Apps and features" shows, in KiB.
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "\
  WriteRegDWORD SHCTX \"${uninstall_key}\" \"NoModify\" 1
  WriteRegDWORD SHCTX \"${uninstall_key}\" \"NoRepair\" 1
  \${GetSize} \"$INSTDIR\" \"/S=0K\" $0 $1 $2
  WriteRegDWORD SHCTX \"${uninstall_key}\" \"EstimatedSize\" $0")
include(CPack)
