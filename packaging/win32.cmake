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

set(version ${PROJECT_VERSION})

# The portable copy; its folder is also what the installers take their files from.
set(stage ${out}/stage)
set(zip ${dist}/fibreid-${version}-win32.zip)
configure_file(${here}/README.txt.in ${out}/README.txt @ONLY)
add_custom_command(
  OUTPUT ${zip} ${stage}/fibreid.exe ${stage}/LICENSE.txt ${stage}/README.txt
  COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:fibreid> -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE
          -DREADME=${out}/README.txt -DSTAGE=${stage} -DZIP=${zip} -DZIP_TOOL=${FIBRE_ZIP} -DEPOCH=${epoch}
          -P ${here}/stage.cmake
  DEPENDS fibreid ${here}/stage.cmake ${CMAKE_CURRENT_SOURCE_DIR}/zip.cmake ${PROJECT_SOURCE_DIR}/LICENSE
          ${out}/README.txt
  COMMENT "Packing the portable zip"
  VERBATIM)

set(setup ${dist}/fibreid-${version}-setup.exe)
add_custom_command(
  OUTPUT ${setup}
  COMMAND ${FIBRE_MAKENSIS} -V2 -DVERSION=${version} -DVERSION4=${FIBRE_VERSION4} -DOUTFILE=${setup}
          -DEXE=${stage}/fibreid.exe -DLICENSE=${stage}/LICENSE.txt -DICON=${FIBRE_ICON}
          -DPUBLISHER=${FIBRE_PUBLISHER} -DCOPYRIGHT=${FIBRE_COPYRIGHT} -DDESCRIPTION=${FIBRE_DESCRIPTION}
          ${here}/installer.nsi
  DEPENDS ${here}/installer.nsi ${stage}/fibreid.exe ${stage}/LICENSE.txt ${FIBRE_ICON}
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
            -DICON=${icon} -DEXE=${exe} -DLICENSE=${license} -P ${here}/msi.cmake
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    DEPENDS ${here}/fibreid.wxs ${here}/msi.cmake ${stage}/fibreid.exe ${stage}/LICENSE.txt ${FIBRE_ICON}
    COMMENT "Building the Windows Installer package ${version}"
    VERBATIM)
endfunction()
set(msi ${dist}/fibreid-${version}.msi)
math(EXPR next_patch "${PROJECT_VERSION_PATCH} + 1")
set(next ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${next_patch})
set(next_msi ${out}/next/fibreid-${next}.msi)
if(NOT missing)
  fibre_msi(${msi} ${version})
  add_custom_target(package DEPENDS ${zip} ${setup} ${msi})
  # The same package one patch version on, which the MSI's test upgrades to.
  fibre_msi(${next_msi} ${next})
  add_custom_target(fibre_win32_next_msi DEPENDS ${next_msi})
else()
  list(JOIN missing ", " missing)
  set(fail ${CMAKE_COMMAND} -E echo "The Windows packages need ${missing}: install them (sh tools/setup.sh)"
      COMMAND ${CMAKE_COMMAND} -E false)
  add_custom_target(package COMMAND ${fail} VERBATIM)
  add_custom_target(fibre_win32_next_msi COMMAND ${fail} VERBATIM)
endif()

if(BUILD_TESTING)
  # The artefacts read as files, then installed, started and uninstalled
  # under Wine, each kind in a fresh prefix of its own on a private desktop.
  # The MSI's test also upgrades it to the same package one patch version
  # on. They are built first, by a test of their own: the release tier needs
  # no build step beyond the plain one.
  add_test(NAME win32_packages_build
           COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target package fibre_win32_next_msi)
  set_tests_properties(win32_packages_build PROPERTIES FIXTURES_SETUP win32_dist LABELS release TIMEOUT 600)
  add_test(NAME win32_packages
           COMMAND ${FIBRE_PYTHON} ${PROJECT_SOURCE_DIR}/tests/win32/package_test.py
                   --exe $<TARGET_FILE:fibreid> --dist ${dist} --license ${PROJECT_SOURCE_DIR}/LICENSE
                   --version ${version} --epoch ${epoch})
  set(names installer msi)
  set(cases test_per_user_installer test_per_machine_package)
  foreach(name case IN ZIP_LISTS names cases)
    add_test(NAME e2e_wine_${name}
             COMMAND ${FIBRE_PYTHON} ${PROJECT_SOURCE_DIR}/tests/win32/install_test.py
                     --setup ${setup} --msi ${msi} --next-msi ${next_msi}
                     --version ${version} --next-version ${next}
                     --screenshots ${CMAKE_BINARY_DIR}/e2e-screenshots Installed.${case})
  endforeach()
  set_tests_properties(win32_packages e2e_wine_installer e2e_wine_msi PROPERTIES
      FIXTURES_REQUIRED win32_dist
      LABELS release)
  set_tests_properties(e2e_wine_installer e2e_wine_msi PROPERTIES
      ENVIRONMENT "FIBRE_WINE_DRIVER=$<TARGET_FILE:e2e_driver>"
      TIMEOUT 300
      PROCESSORS 2
      ENVIRONMENT_MODIFICATION "WINEPREFIX=unset:;WINESERVER=unset:;WINEDEBUG=unset:")
endif()
