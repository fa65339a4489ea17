# Signs a Windows program or package in place with Authenticode (SHA-256),
# with the publisher's certificate and key from a PKCS#12 file. osslsigncode
# reads its password from the password file itself, so the password is on no
# command line (where any user's ps would show it) and in no build log.
#
# Without a time stamp server the signature's signing time is the release's
# (EPOCH), and the same certificate then gives the same bytes on every
# build. A server's countersignature keeps the signature valid after the
# certificate expires, but holds the moment of signing: such builds differ.
#
# As a script, on FILE:
#   cmake -DFILE= -DOSSLSIGNCODE= -DPKCS12= -DPASSWORD_FILE= -DEPOCH= [-DTIMESTAMP_URL=] -P sign.cmake
# Included, fibre_sign(FILE) does the same with those variables.
function(fibre_sign file)
  if(TIMESTAMP_URL)
    set(when -ts ${TIMESTAMP_URL})
  else()
    set(when -time ${EPOCH})
  endif()
  set(signed ${file}.signed)
  file(REMOVE ${signed})
  execute_process(
    COMMAND ${OSSLSIGNCODE} sign -pkcs12 ${PKCS12} -readpass ${PASSWORD_FILE} -h sha256 -n fibreid ${when}
            -in ${file} -out ${signed}
    RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(failed)
    file(REMOVE ${signed})
    message(FATAL_ERROR "Could not sign ${file}:\n${out}")
  endif()
  file(RENAME ${signed} ${file})
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  fibre_sign(${FILE})
endif()
