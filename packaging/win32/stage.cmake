# Puts the portable copy's files into a folder, text with Windows line ends,
# the program signed when a certificate is given (sign.cmake's variables),
# and every time the given one (the installers take the files from there
# too), and zips them as packaging/zip.cmake does.
#
#   cmake -DEXE= -DLICENSE= -DREADME= -DSTAGE=dir -DZIP=out.zip -DZIP_TOOL=zip -DEPOCH=N
#         [-DPKCS12= -DPASSWORD_FILE= -DOSSLSIGNCODE= [-DTIMESTAMP_URL=]] -P stage.cmake
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
file(COPY_FILE ${EXE} ${STAGE}/fibreid.exe)
if(PKCS12)
  include(${CMAKE_CURRENT_LIST_DIR}/sign.cmake)
  fibre_sign(${STAGE}/fibreid.exe)
endif()
foreach(pair "${LICENSE}|LICENSE.txt" "${README}|README.txt")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  file(READ ${from} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${STAGE}/${to} "${text}")
endforeach()
set(FILES fibreid.exe LICENSE.txt README.txt)
foreach(f ${FILES})
  execute_process(COMMAND touch -d @${EPOCH} ${STAGE}/${f} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
set(FOLDER ${STAGE})
set(EXECUTABLES fibreid.exe)
include(${CMAKE_CURRENT_LIST_DIR}/../zip.cmake)
