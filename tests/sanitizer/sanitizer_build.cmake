# CMAKE_PROJECT_INCLUDE of the sanitizer build in scripts/checks.sh: included
# at the end of project(), it leaves the SDL spy without sanitizers once the
# whole tree has been read.
#
# The spy is preloaded into the real julia-viewer. AddressSanitizer starts
# llvm-symbolizer, a plain program, with that same environment to symbolize a
# report; a sanitized spy needs the sanitizer runtime that only sanitized
# executables carry, so it would fail to load there and the report would lose
# its function names. Built plain, it loads into both. Its own code is test
# scaffolding; the program and the tests around it are sanitized as usual.
function(julia_build_spy_without_sanitizers)
  if(TARGET sdl_spy)
    target_compile_options(sdl_spy PRIVATE -fno-sanitize=all)
    target_link_options(sdl_spy PRIVATE -fno-sanitize=all)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}"
               CALL julia_build_spy_without_sanitizers)
