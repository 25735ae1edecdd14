# How julia-viewer.exe is linked for Windows (mingw-w64).

# The C and C++ runtimes and winpthread linked in, so the executable needs
# no DLL but Windows' own and SDL2.dll. Console subsystem (mingw's default):
# the report line of a failure reaches standard output.
target_link_options(julia-viewer PRIVATE -static)
