# Puts the portable copy's files into a folder and zips them, in the same
# bytes on every machine: text with Windows line ends, fixed modes, every
# time the given one (zip keeps local time: TZ is UTC for it), no owner ids
# (-X) and no folder entries (-D).
#
#   cmake -DEXE= -DLICENSE= -DREADME= -DSTAGE=dir -DZIP=out.zip -DZIP_TOOL=zip -DEPOCH=N -P stage.cmake
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
file(COPY_FILE ${EXE} ${STAGE}/fibreid.exe)
foreach(pair "${LICENSE}|LICENSE.txt" "${README}|README.txt")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  file(READ ${from} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${STAGE}/${to} "${text}")
endforeach()
set(files fibreid.exe LICENSE.txt README.txt)
file(CHMOD ${STAGE}/fibreid.exe PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
     WORLD_READ WORLD_EXECUTE)
file(CHMOD ${STAGE}/LICENSE.txt ${STAGE}/README.txt PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# A zip's times go in two-second steps, and zip rounds an odd second up:
# the files get the even second at or before the given time.
math(EXPR even "${EPOCH} - ${EPOCH} % 2")
foreach(f ${files})
  execute_process(COMMAND touch -d @${even} ${STAGE}/${f} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(REMOVE ${ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${ZIP_TOOL} -q -X -D -9 ${ZIP} ${files}
                WORKING_DIRECTORY ${STAGE} COMMAND_ERROR_IS_FATAL ANY)
