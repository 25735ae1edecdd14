# Read by cpack when it packs (CPACK_PROJECT_CONFIG_FILE), for the Debian
# package and the Windows zip alike. Unless the caller has set it,
# SOURCE_DATE_EPOCH becomes the time of the last commit: every date the
# generators write (file times in the archives) is then that of the sources,
# not of the build, and packing the same commit again gives the same bytes.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(
    COMMAND git -C "${CPACK_JULIA_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status ERROR_QUIET)
  if(status EQUAL 0 AND epoch MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
  else()
    # A source tree without its history (or one git will not read, owned by
    # another user) still packs, dated now.
    message(WARNING "No git history in ${CPACK_JULIA_SOURCE_DIR}: "
      "the package carries the time it was made")
  endif()
endif()

# A zip stores its entries' DOS dates in local time: in UTC they are the same
# bytes in every time zone.
set(ENV{TZ} UTC)
