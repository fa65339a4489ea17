# When this version came out, and the time stamp that every file of a
# release carries. The top CMakeLists includes it, so does CPack's options
# file at packing time, and tools/package.sh runs it as a script, which
# prints the time stamp:
#
#   cmake -P cmake/release.cmake
set(FIBRE_RELEASE_DATE 2026-12-22)
get_filename_component(FIBRE_RELEASE_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# fibre_source_date_epoch(VAR): SOURCE_DATE_EPOCH when it is given, else the
# date of the commit being built, else (no checkout, as from a source
# archive) the release date at midnight UTC. Two builds of one commit thus
# give the same bytes.
function(fibre_source_date_epoch var)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(epoch $ENV{SOURCE_DATE_EPOCH})
  else()
    execute_process(COMMAND git -C ${FIBRE_RELEASE_SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
    if(failed OR NOT epoch MATCHES "^[0-9]+$")
      execute_process(COMMAND date -u -d ${FIBRE_RELEASE_DATE} +%s OUTPUT_VARIABLE epoch
                      OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    endif()
  endif()
  set(${var} ${epoch} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  fibre_source_date_epoch(epoch)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo ${epoch})
endif()
