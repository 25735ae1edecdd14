# How the Windows executables are built (mingw-w64): julia-viewer.exe, the
# console program, and julia-viewerw.exe, its windowless twin for starting
# from the desktop, each with the icon and version information.

# The C and C++ runtimes and winpthread linked in, so the executable needs
# no DLL but Windows' own and SDL2.dll. Console subsystem (mingw's default):
# the report line of a failure reaches standard output.
target_link_options(julia-viewer PRIVATE -static)

# The twin, from the same sources, as a GUI-subsystem program: started from
# the Start Menu or Explorer, Windows opens no console window beside it (the
# python.exe and pythonw.exe way). Its display library alone is built with
# JULIA_FAILURE_MESSAGE_BOX: with no console to print to, a failure's report
# line shows in a message box too.
get_target_property(display_sources display SOURCES)
get_target_property(viewer_sources viewer SOURCES)
add_library(display_windowless STATIC ${display_sources})
target_include_directories(display_windowless PUBLIC src)
target_link_libraries(display_windowless PUBLIC SDL2::SDL2)
target_compile_definitions(display_windowless PRIVATE
  JULIA_FAILURE_MESSAGE_BOX)
add_executable(julia-viewerw WIN32 src/viewer/main.cpp ${viewer_sources})
target_link_libraries(julia-viewerw PRIVATE SDL2::SDL2main display_windowless)
target_link_options(julia-viewerw PRIVATE -static)
install(TARGETS julia-viewerw RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The icon, every size of data/icons in one .ico: 16 to 128 px as 32-bit
# bitmaps, which every version of Windows reads, and 256 px as the PNG
# itself, as Windows Vista and later keep their large icons.
find_program(ICOTOOL icotool REQUIRED)
set(icon_png ${PROJECT_SOURCE_DIR}/data/icons/@size@/io.github.juliaviewer.JuliaViewer.png)
set(bitmap_pngs "")
foreach(size 16 32 48 64 128)
  string(REPLACE @size@ ${size}x${size} png ${icon_png})
  list(APPEND bitmap_pngs ${png})
endforeach()
string(REPLACE @size@ 256x256 raw_png ${icon_png})
set(JULIA_ICO ${CMAKE_BINARY_DIR}/julia-viewer.ico)
add_custom_command(OUTPUT ${JULIA_ICO}
  COMMAND ${ICOTOOL} -c -o ${JULIA_ICO} -b 32 ${bitmap_pngs} -r ${raw_png}
  DEPENDS ${bitmap_pngs} ${raw_png}
  COMMENT "Making julia-viewer.ico from data/icons")
add_custom_target(windows_icon DEPENDS ${JULIA_ICO})

# The version information: the project's version, and the copyright line and
# holder of LICENSE.
enable_language(RC)
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE JULIA_COPYRIGHT LIMIT_COUNT 1
  REGEX "^Copyright ")
string(REGEX REPLACE "^Copyright \\([cC]\\) [0-9, -]+ " "" JULIA_COPYRIGHT_HOLDER
  "${JULIA_COPYRIGHT}")
# FILEVERSION and PRODUCTVERSION take all four numbers: 1.0 is 1,0,0,0.
set(version_numbers "")
foreach(part MAJOR MINOR PATCH TWEAK)
  set(number "${PROJECT_VERSION_${part}}")
  if(number STREQUAL "")
    set(number 0)
  endif()
  list(APPEND version_numbers ${number})
endforeach()
list(JOIN version_numbers , JULIA_VERSION_COMMAS)
set(JULIA_FILE_DESCRIPTION "Julia Set Viewer")
foreach(exe julia-viewer julia-viewerw)
  set(JULIA_EXE_NAME ${exe})
  set(rc ${CMAKE_BINARY_DIR}/${exe}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/julia-viewer.rc.in
    ${rc} @ONLY)
  target_sources(${exe} PRIVATE ${rc})
  # make does not look into the .rc file for the icon it names.
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${JULIA_ICO})
  add_dependencies(${exe} windows_icon)
endforeach()
