# Run after the Wine tests (the cleanup of their fixture):
#
#   cmake -DWINESERVER=... -DPREFIXES=... -P end_wine_prefixes.cmake
#
# Every test removes its own prefix once it has ended the prefix's programs;
# a folder still in PREFIXES belongs to a test that was ended from outside
# (CTest's TIMEOUT) or crashed. Its programs are ended here, so that none
# outlives the tests holding what it inherited (CTest waits for its output
# pipe to close), and the folder is removed. Fails if there was any.
file(GLOB left LIST_DIRECTORIES true ${PREFIXES}/julia-test-*)
foreach(folder IN LISTS left)
  message("${folder} was left behind; ending its programs")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${folder}/prefix
    ${WINESERVER} -k)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${folder}/prefix
    ${WINESERVER} -w)
  file(REMOVE_RECURSE ${folder})
endforeach()
if(left)
  message(FATAL_ERROR "a Wine test left its prefix behind")
endif()
