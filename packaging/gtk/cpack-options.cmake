# Read by cpack when it packs: with no SOURCE_DATE_EPOCH given, the date of
# the commit being packed is the time stamp of every file in the package.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(
    COMMAND git -C ${CPACK_FIBRE_SOURCE_DIR} log -1 --format=%ct
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  if(failed OR epoch STREQUAL "")
    message(FATAL_ERROR "no SOURCE_DATE_EPOCH and no commit date in ${CPACK_FIBRE_SOURCE_DIR}")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()
