# The release being built, from the newest entry of RELEASES, the list of
# releases (newest first), which is the only place that holds them:
# FIBRE_RELEASE_VERSION and FIBRE_RELEASE_DATE (YYYY-MM-DD); and the time
# stamp that every file of a release carries. The top CMakeLists includes
# it before its project() takes the version, so does CPack's options file
# at packing time, and tools/package.sh runs it as a script, which prints
# the time stamp, or with -DWHAT=date the release date:
#
#   cmake [-DWHAT=date] -P cmake/release.cmake
get_filename_component(FIBRE_RELEASE_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(FIBRE_RELEASES ${FIBRE_RELEASE_SOURCE_DIR}/RELEASES)
# The first line that is neither a comment, a change nor its continuation
# is the newest release's; packaging/releases.py checks the rest of the
# list when the packages' texts are written.
file(STRINGS ${FIBRE_RELEASES} _fibre_heads REGEX "^[^#\t -]")
list(GET _fibre_heads 0 _fibre_newest)
if(NOT _fibre_newest MATCHES "^([0-9]+\\.[0-9]+\\.[0-9]+) ([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])$")
  message(FATAL_ERROR "${FIBRE_RELEASES}: the newest release's line is not \"VERSION YYYY-MM-DD\": "
                      "\"${_fibre_newest}\"")
endif()
set(FIBRE_RELEASE_VERSION ${CMAKE_MATCH_1})
set(FIBRE_RELEASE_DATE ${CMAKE_MATCH_2})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${FIBRE_RELEASES})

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
  if(WHAT STREQUAL "date")
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo ${FIBRE_RELEASE_DATE})
  else()
    fibre_source_date_epoch(epoch)
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo ${epoch})
  endif()
endif()
