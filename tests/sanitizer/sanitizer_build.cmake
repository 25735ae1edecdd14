# CMAKE_PROJECT_INCLUDE of the asan preset, included at the end of project()
# before any target is made.
#
# Every program links keep_libraries_loaded.c, which explains why.
add_library(keep_libraries_loaded OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/keep_libraries_loaded.c)
link_libraries(
  "$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:keep_libraries_loaded>")

# The SDL spy is built without sanitizers, once the whole tree has been read.
# The spy is preloaded into the real julia-viewer. AddressSanitizer starts
# llvm-symbolizer, a plain program, with that same environment to symbolize a
# report; a sanitized spy needs the sanitizer runtime that only sanitized
# executables carry, so it would fail to load there and the report would lose
# its function names. Built plain, it loads into both. Its own code is test
# scaffolding; the program and the tests around it are sanitized as usual.
function(julia_finish_sanitizer_build)
  if(NOT TARGET sdl_spy)
    return()
  endif()
  target_compile_options(sdl_spy PRIVATE -fno-sanitize=all)
  target_link_options(sdl_spy PRIVATE -fno-sanitize=all)
  add_test(NAME sdl_spy_has_no_sanitizer COMMAND nm -D $<TARGET_FILE:sdl_spy>)
  set_tests_properties(sdl_spy_has_no_sanitizer PROPERTIES
    PASS_REGULAR_EXPRESSION " T SDL_PollEvent\n"
    FAIL_REGULAR_EXPRESSION " U __asan")
  add_test(NAME julia_keeps_libraries_loaded
    COMMAND nm $<TARGET_FILE:julia-viewer>)
  set_tests_properties(julia_keeps_libraries_loaded PROPERTIES
    PASS_REGULAR_EXPRESSION " T dlclose\n")

  # The tests of the suite require this fixture (tests/CMakeLists.txt).
  add_test(NAME sanitizer_reports_cleared COMMAND ${CMAKE_COMMAND} -DCLEAR=ON
    -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/reports.cmake)
  add_test(NAME sanitizer_reports
    COMMAND ${CMAKE_COMMAND} -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/reports.cmake)
  set_tests_properties(sanitizer_reports_cleared PROPERTIES
    FIXTURES_SETUP sanitizer_reports)
  set_tests_properties(sanitizer_reports PROPERTIES
    FIXTURES_CLEANUP sanitizer_reports)
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}"
               CALL julia_finish_sanitizer_build)
