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
