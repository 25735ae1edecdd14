# Runs inside cpack after the install into its staging folder, before the
# package is written. cpack makes the staging folders itself with the
# umask of whoever runs it (CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS does
# not reach them), so under umask 077 the package's folders would be
# rwx------: every folder becomes rwxr-xr-x, as Debian has them.
file(GLOB_RECURSE entries LIST_DIRECTORIES true
  "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
    file(CHMOD "${entry}" DIRECTORY_PERMISSIONS
      OWNER_READ OWNER_WRITE OWNER_EXECUTE
      GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()

# The executables are stripped by then (CPACK_STRIP_FILES); like Debian's
# dh_strip, this also drops the compilers' version notes (.comment), which
# nothing reads at run time.
if(CPACK_JULIA_OBJCOPY)
  file(GLOB executables "${CPACK_TEMPORARY_DIRECTORY}/usr/bin/*")
  foreach(executable IN LISTS executables)
    execute_process(
      COMMAND "${CPACK_JULIA_OBJCOPY}" --remove-section=.comment
        --remove-section=.note "${executable}"
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "objcopy failed on ${executable}")
    endif()
  endforeach()
endif()
