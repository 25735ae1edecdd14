# Run by CPack once it has made its packages (CPACK_POST_BUILD_SCRIPTS). CPack
# adds the files to a zip in the order the file system lists them, which
# differs from one file system to another (ext4 orders them by a hash seeded
# per file system), so the zip is written again, its entries sorted by name.
# The entries keep CPack's dates: cmake -E tar takes SOURCE_DATE_EPOCH as
# well. Any other package CPack made is left alone.
get_filename_component(top ${CPACK_TEMPORARY_DIRECTORY} DIRECTORY)
file(GLOB_RECURSE entries LIST_DIRECTORIES false RELATIVE ${top}
  ${CPACK_TEMPORARY_DIRECTORY}/*)
list(SORT entries)
foreach(zip IN LISTS CPACK_PACKAGE_FILES)
  if(NOT zip MATCHES "\\.zip$")
    continue()
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E tar cf ${zip}.sorted --format=zip -- ${entries}
    WORKING_DIRECTORY ${top} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Cannot write ${zip} anew in order")
  endif()
  file(RENAME ${zip}.sorted ${zip})
endforeach()
