# Builds the Windows Installer package in the same bytes from the same files.
# wixl takes two things from the moment it runs: the package's creation and
# save times, for which it reads no SOURCE_DATE_EPOCH, and a random package
# code, whatever the source says. So it runs under faketime, with the clock
# stopped at SOURCE_DATE_EPOCH in UTC (the cabinet's file times are local
# ones), and msibuild then sets the package code, which Windows Installer
# wants new whenever the content changes: it is derived from the content.
# Signed last, when a certificate is given (sign.cmake's variables): any
# change after signing would break the signature.
#
#   cmake -DWIXL= -DMSIBUILD= -DFAKETIME= -DWXS= -DMSI= -DEPOCH= -DVERSION= -DUPGRADE_CODE=
#         -DPUBLISHER= -DICON= -DEXE= -DLICENSE= [-DPKCS12= -DPASSWORD_FILE= -DOSSLSIGNCODE=
#         [-DTIMESTAMP_URL=]] -P msi.cmake   (where the files are)
string(UUID product NAMESPACE ${UPGRADE_CODE} NAME ${VERSION} TYPE SHA1 UPPER)
set(content "${VERSION}|${PUBLISHER}")
foreach(file ${WXS} ${ICON} ${EXE} ${LICENSE})
  file(SHA256 ${file} hash)
  string(APPEND content "|${hash}")
endforeach()
string(UUID package NAMESPACE ${UPGRADE_CODE} NAME "${content}" TYPE SHA1 UPPER)
set(ENV{SOURCE_DATE_EPOCH} ${EPOCH})
string(TIMESTAMP when "%Y-%m-%d %H:%M:%S" UTC)
set(frozen ${CMAKE_COMMAND} -E env TZ=UTC NO_FAKE_STAT=1 ${FAKETIME} -f ${when})
execute_process(
  COMMAND ${frozen} ${WIXL} -a x86 -D Version=${VERSION} -D UpgradeCode=${UPGRADE_CODE} -D ProductCode=${product}
          -D Publisher=${PUBLISHER} -D Icon=${ICON} -D Exe=${EXE} -D License=${LICENSE} -o ${MSI} ${WXS}
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(
  COMMAND ${frozen} ${MSIBUILD} ${MSI} -s "fibreid ${VERSION}" ${PUBLISHER} "Intel;1049" "{${package}}"
  COMMAND_ERROR_IS_FATAL ANY)
if(PKCS12)
  include(${CMAKE_CURRENT_LIST_DIR}/sign.cmake)
  fibre_sign(${MSI})
endif()
