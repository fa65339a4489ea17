# The Windows program as its users get it: the portable zip, the per-user
# installer (NSIS) and the per-machine Windows Installer package (wixl), all
# built here on Linux from the same executable by the target `package`, which
# a plain build leaves alone (tools/package.sh and the release tests build
# it). Without the tools it needs, the build of `package` fails naming their
# Debian packages; the rest of the build does not need them.
fibre_find_tools(missing makensis:nsis wixl:wixl zip:zip faketime:faketime msibuild:msitools)

set(here ${CMAKE_CURRENT_SOURCE_DIR}/win32)
set(out ${CMAKE_CURRENT_BINARY_DIR}/win32)
set(dist ${out}/dist)

# Every time stamp in the artefacts, the executable's own included (the
# linker reads it for the PE header).
fibre_source_date_epoch(epoch)
set_property(TARGET fibreid PROPERTY CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch})
# The tests read it from this file, not from their command line: the build
# they run first configures anew after a commit, which changes the time
# stamp, but ctest has read the command lines before that.
file(CONFIGURE OUTPUT ${out}/epoch CONTENT "${epoch}\n")

set(version ${PROJECT_VERSION})

# The publisher's Authenticode certificate and key, in a PKCS#12 file, and a
# file holding its password (tools/package.sh takes them from the
# environment). With them, the program, the installer, the uninstaller it
# writes and the MSI are signed; without them, none is.
set(FIBRE_SIGN_PKCS12 "" CACHE FILEPATH "PKCS#12 file of the certificate and key to sign the Windows files with")
set(FIBRE_SIGN_PASSWORD_FILE "" CACHE FILEPATH "file holding the password of FIBRE_SIGN_PKCS12")
set(FIBRE_SIGN_TIMESTAMP_URL "" CACHE STRING "RFC 3161 time stamp server for the signatures (none: no time stamp)")
set(signing)
set(signing_depends)
if(FIBRE_SIGN_PKCS12)
  if(NOT FIBRE_SIGN_PASSWORD_FILE)
    message(FATAL_ERROR "FIBRE_SIGN_PKCS12 needs FIBRE_SIGN_PASSWORD_FILE, the file holding its password")
  endif()
  fibre_find_tools(no_signer osslsigncode:osslsigncode)
  list(APPEND missing ${no_signer})
  set(signing -DOSSLSIGNCODE=${FIBRE_OSSLSIGNCODE} -DPKCS12=${FIBRE_SIGN_PKCS12}
              -DPASSWORD_FILE=${FIBRE_SIGN_PASSWORD_FILE} -DTIMESTAMP_URL=${FIBRE_SIGN_TIMESTAMP_URL})
  set(signing_depends ${FIBRE_SIGN_PKCS12} ${here}/sign.cmake)
endif()

# The portable copy; its folder is also what the installers take their files from.
set(stage ${out}/stage)
set(zip ${dist}/fibreid-${version}-win32.zip)
configure_file(${here}/README.txt.in ${out}/README.txt @ONLY)
add_custom_command(
  OUTPUT ${zip} ${stage}/fibreid.exe ${stage}/LICENSE.txt ${stage}/README.txt
  COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:fibreid> -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE
          -DREADME=${out}/README.txt -DSTAGE=${stage} -DZIP=${zip} -DZIP_TOOL=${FIBRE_ZIP} -DEPOCH=${epoch}
          ${signing} -P ${here}/stage.cmake
  DEPENDS fibreid ${here}/stage.cmake ${CMAKE_CURRENT_SOURCE_DIR}/zip.cmake ${PROJECT_SOURCE_DIR}/LICENSE
          ${out}/README.txt ${signing_depends}
  COMMENT "Packing the portable zip"
  VERBATIM)

set(setup ${dist}/fibreid-${version}-setup.exe)
# The uninstaller exists only inside the installer, which writes it out at
# install time: makensis has it signed (SIGN, the command line for
# sign.cmake with %1 for the file) before it packs it, and the installer is
# signed once it is whole.
set(sign_setup)
set(sign_uninstaller)
if(signing)
  set(sign_script ${CMAKE_COMMAND} ${signing} -DEPOCH=${epoch})
  set(sign_setup COMMAND ${sign_script} -DFILE=${setup} -P ${here}/sign.cmake)
  set(line "")
  foreach(arg IN LISTS sign_script ITEMS -DFILE=%1 -P ${here}/sign.cmake)
    string(APPEND line "\"${arg}\" ")
  endforeach()
  set(sign_uninstaller "-DSIGN=${line}")
endif()
# makensis runs twice (installer.nsi says why): the uninstaller, with its
# own description, then the installer that carries it.
set(nsis ${FIBRE_MAKENSIS} -V2 -DVERSION=${version} -DVERSION4=${FIBRE_VERSION4} -DEXE=${stage}/fibreid.exe
    -DLICENSE=${stage}/LICENSE.txt -DICON=${FIBRE_ICON} -DPUBLISHER=${FIBRE_PUBLISHER} -DCOPYRIGHT=${FIBRE_COPYRIGHT})
set(uninstaller ${out}/uninstaller/uninstall.exe)
add_custom_command(
  OUTPUT ${setup}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${out}/uninstaller
  COMMAND ${CMAKE_COMMAND} -E make_directory ${out}/uninstaller
  COMMAND ${nsis} "-DFILE_DESCRIPTION=fibreid Uninstall" -DOUTFILE=${out}/uninstaller/unused-setup.exe
          -DEXPORT_UNINST=${uninstaller} ${sign_uninstaller} ${here}/installer.nsi
  COMMAND ${nsis} "-DFILE_DESCRIPTION=fibreid Setup" -DOUTFILE=${setup} -DIMPORT_UNINST=${uninstaller}
          ${here}/installer.nsi
  ${sign_setup}
  DEPENDS ${here}/installer.nsi ${stage}/fibreid.exe ${stage}/LICENSE.txt ${FIBRE_ICON} ${signing_depends}
  COMMENT "Building the installer"
  VERBATIM)

# One upgrade code for every version, and a product code derived from it and
# the version (packaging/win32/msi.cmake): a rebuild of one version is the
# same product, and each new version a new one, which replaces the old.
set(FIBRE_MSI_UPGRADE_CODE 74D4E6EE-F08E-433A-BA1C-82BBC1B087C3)
function(fibre_msi msi version)
  # wixl takes only names relative to where it runs.
  file(RELATIVE_PATH icon ${CMAKE_BINARY_DIR} ${FIBRE_ICON})
  file(RELATIVE_PATH exe ${CMAKE_BINARY_DIR} ${stage}/fibreid.exe)
  file(RELATIVE_PATH license ${CMAKE_BINARY_DIR} ${stage}/LICENSE.txt)
  add_custom_command(
    OUTPUT ${msi}
    COMMAND ${CMAKE_COMMAND} -DWIXL=${FIBRE_WIXL} -DMSIBUILD=${FIBRE_MSIBUILD} -DFAKETIME=${FIBRE_FAKETIME}
            -DWXS=${here}/fibreid.wxs -DMSI=${msi} -DEPOCH=${epoch} -DVERSION=${version}
            -DUPGRADE_CODE=${FIBRE_MSI_UPGRADE_CODE} -DPUBLISHER=${FIBRE_PUBLISHER}
            -DICON=${icon} -DEXE=${exe} -DLICENSE=${license} ${signing} -P ${here}/msi.cmake
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    DEPENDS ${here}/fibreid.wxs ${here}/msi.cmake ${stage}/fibreid.exe ${stage}/LICENSE.txt ${FIBRE_ICON}
            ${signing_depends}
    COMMENT "Building the Windows Installer package ${version}"
    VERBATIM)
endfunction()
set(msi ${dist}/fibreid-${version}.msi)
if(NOT missing)
  fibre_msi(${msi} ${version})
  add_custom_target(package DEPENDS ${zip} ${setup} ${msi})
else()
  list(JOIN missing ", " missing)
  add_custom_target(package COMMAND ${CMAKE_COMMAND} -E echo "The Windows packages need ${missing}: install them (sh tools/setup.sh)"
                    COMMAND ${CMAKE_COMMAND} -E false VERBATIM)
endif()

if(BUILD_TESTING)
  # The artefacts read as files, then installed, started and uninstalled
  # under Wine, each kind in a fresh prefix of its own on a private desktop.
  # They are built first, by a test of their own: the release tier needs no
  # build step beyond the plain one.
  add_test(NAME win32_packages_build COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target package)
  set_tests_properties(win32_packages_build PROPERTIES FIXTURES_SETUP win32_dist LABELS release TIMEOUT 600)
  add_test(NAME win32_packages
           COMMAND ${FIBRE_PYTHON} ${PROJECT_SOURCE_DIR}/tests/win32/package_test.py
                   --exe $<TARGET_FILE:fibreid> --dist ${dist} --license ${PROJECT_SOURCE_DIR}/LICENSE
                   --version ${version} --epoch-file ${out}/epoch)
  # The same, signed by tools/package.sh with a throwaway certificate in a
  # copy of the source tree, checked with osslsigncode; then the next
  # release made there as README.md says (an entry in RELEASES, package.sh
  # once more). The signed installers go through the same installs, and
  # each is upgraded in place to its next release.
  math(EXPR next_patch "${PROJECT_VERSION_PATCH} + 1")
  set(next ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${next_patch})
  set(signed ${CMAKE_CURRENT_BINARY_DIR}/signed)
  add_test(NAME win32_signed
           COMMAND ${FIBRE_PYTHON} ${PROJECT_SOURCE_DIR}/tests/package/signed_test.py
                   --source ${PROJECT_SOURCE_DIR} --version ${version} --out ${signed})
  set_tests_properties(win32_signed PROPERTIES FIXTURES_SETUP win32_signed_dist LABELS release TIMEOUT 600)
  set(names installer msi signed_installer signed_msi)
  set(cases test_per_user_installer test_per_machine_package test_per_user_installer test_per_machine_package)
  set(unsigned_files --setup ${setup} --msi ${msi})
  set(signed_files --setup ${signed}/fibreid-${version}-setup.exe --msi ${signed}/fibreid-${version}.msi
                   --next-setup ${signed}/fibreid-${next}-setup.exe --next-msi ${signed}/fibreid-${next}.msi
                   --authority ${signed}/authority.pem)
  foreach(name case IN ZIP_LISTS names cases)
    if(name MATCHES "^signed_")
      set(files ${signed_files})
      set(fixture win32_signed_dist)
    else()
      set(files ${unsigned_files})
      set(fixture win32_dist)
    endif()
    add_test(NAME e2e_wine_${name}
             COMMAND ${FIBRE_PYTHON} ${PROJECT_SOURCE_DIR}/tests/win32/install_test.py ${files}
                     --version ${version} --next-version ${next}
                     --screenshots ${CMAKE_BINARY_DIR}/e2e-screenshots Installed.${case})
    set_tests_properties(e2e_wine_${name} PROPERTIES FIXTURES_REQUIRED ${fixture})
  endforeach()
  set_tests_properties(win32_packages PROPERTIES FIXTURES_REQUIRED win32_dist)
  set_tests_properties(win32_packages e2e_wine_installer e2e_wine_msi e2e_wine_signed_installer e2e_wine_signed_msi
      PROPERTIES LABELS release)
  set_tests_properties(e2e_wine_installer e2e_wine_msi e2e_wine_signed_installer e2e_wine_signed_msi PROPERTIES
      ENVIRONMENT "FIBRE_WINE_DRIVER=$<TARGET_FILE:e2e_driver>;FIBRE_WINE_COMMAND_LINE=$<TARGET_FILE:win32_command_line>"
      TIMEOUT 300
      PROCESSORS 2
      ENVIRONMENT_MODIFICATION "WINEPREFIX=unset:;WINESERVER=unset:;WINEDEBUG=unset:")
endif()
