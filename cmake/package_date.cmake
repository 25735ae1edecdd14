# Read by CPack when it packs (CPACK_PROJECT_CONFIG_FILE). Every date in the
# package is the last commit's, unless SOURCE_DATE_EPOCH is given already:
# packing the same commit again gives the same bytes.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(
    COMMAND git -C ${CPACK_JULIA_SOURCE_DIR} log -1 --format=%ct
    OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0 OR commit_time STREQUAL "")
    message(FATAL_ERROR "No SOURCE_DATE_EPOCH and no git history in "
      "${CPACK_JULIA_SOURCE_DIR} to take the package's date from")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
endif()
