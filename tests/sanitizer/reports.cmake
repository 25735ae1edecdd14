# cmake [-DCLEAR=ON] -P reports.cmake, in the asan build's tests.
#
# Every process of a sanitizer test run, the programs the tests start
# included, writes its reports into the folder of ASAN_OPTIONS' log_path, so
# none can go unseen behind a test that expects its child to fail. With
# CLEAR this empties that folder before the tests; without, it runs after
# them, prints every report and fails if there is one.
string(REGEX MATCH "log_path=([^:]*)" log_path "$ENV{ASAN_OPTIONS}")
if(NOT log_path)
  message(FATAL_ERROR "ASAN_OPTIONS has no log_path: run the tests with "
    "ctest --preset asan")
endif()
get_filename_component(dir "${CMAKE_MATCH_1}" DIRECTORY)
if(CLEAR)
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}")
  return()
endif()
file(GLOB reports "${dir}/*")
foreach(report IN LISTS reports)
  file(READ "${report}" text)
  message("---- ${report}\n${text}")
endforeach()
if(reports)
  message(FATAL_ERROR "sanitizer reports in ${dir}")
endif()
message("sanitizer reports: none")
