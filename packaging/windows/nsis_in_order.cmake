# Run by CPack once it has installed the files and before it packs them
# (CPACK_PRE_BUILD_SCRIPTS). CPack's NSIS script adds the files with
# `File /r`, in the order the file system lists them, and writes the
# uninstaller's Delete lines in that order too: either makes the installer's
# bytes differ from one file system to another (ext4 orders files by a hash
# seeded per file system). Both lists are written here by name instead. The
# zip generator runs this as well, and reads neither.
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE
  ${CPACK_TEMPORARY_DIRECTORY} ${CPACK_TEMPORARY_DIRECTORY}/*)
list(SORT files)
set(install "")
set(delete "")
foreach(file IN LISTS files)
  if(file MATCHES "/")
    message(FATAL_ERROR "${file}: the installer's lists have no folders")
  endif()
  string(APPEND install "  File \"\${INST_DIR}\\${file}\"\n")
  string(APPEND delete "  Delete \"$INSTDIR\\${file}\"\n")
endforeach()
set(CPACK_NSIS_FULL_INSTALL "${install}")
set(CPACK_NSIS_DELETE_FILES "${delete}")
