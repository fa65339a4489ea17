# The Linux program as a desktop expects it: the layout that `cmake --install`
# puts under any prefix, and the Debian package CPack makes of it.
include(GNUInstallDirs)

# Debian wants an address with the name. The project has no mail domain of
# its own yet: a reserved one that can reach nobody stands in for it.
set(FIBRE_MAINTAINER "${FIBRE_PUBLISHER} <developers@fibreid.invalid>")
set(here ${CMAKE_CURRENT_SOURCE_DIR}/gtk)
set(out ${CMAKE_CURRENT_BINARY_DIR}/gtk)

# The changelog and AppStream's <releases> list every release of RELEASES.
file(MAKE_DIRECTORY ${out})
set(releases ${FIBRE_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/releases.py ${FIBRE_RELEASES} ${PROJECT_VERSION})
execute_process(COMMAND ${releases} changelog ${FIBRE_MAINTAINER} ${out}/changelog COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${releases} metainfo ${out}/releases.xml COMMAND_ERROR_IS_FATAL ANY)
file(READ ${out}/releases.xml FIBRE_RELEASES_XML)

configure_file(${here}/app.desktop.in ${out}/${FIBRE_APP_ID}.desktop @ONLY)
configure_file(${here}/app.metainfo.xml.in ${out}/${FIBRE_APP_ID}.metainfo.xml @ONLY)
configure_file(${here}/fibreid.1.in ${out}/fibreid.1 @ONLY)

# The theme's icons, drawn at build time from the same artwork as the
# Windows icon.
set(theme ${out}/hicolor)
set(theme_icons)
foreach(size 16 32 48 64 128 256)
  list(APPEND theme_icons ${theme}/${size}x${size}/apps/${FIBRE_APP_ID}.png)
endforeach()
add_custom_command(
  OUTPUT ${theme_icons}
  COMMAND ${FIBRE_PYTHON} ${PROJECT_SOURCE_DIR}/resources/mkicon.py --theme ${theme} ${FIBRE_APP_ID}
  DEPENDS ${PROJECT_SOURCE_DIR}/resources/mkicon.py
  COMMENT "Drawing the icon theme's icons"
  VERBATIM)

# Compressed without a name or a time stamp, so that the package does not
# change with the day it was built.
set(gzipped)
foreach(doc fibreid.1 changelog)
  add_custom_command(
    OUTPUT ${out}/${doc}.gz
    COMMAND ${FIBRE_PYTHON} -c
            "import gzip, sys; open(sys.argv[2], 'wb').write(gzip.compress(open(sys.argv[1], 'rb').read(), 9, mtime=0))"
            ${out}/${doc} ${out}/${doc}.gz
    DEPENDS ${out}/${doc}
    VERBATIM)
  list(APPEND gzipped ${out}/${doc}.gz)
endforeach()
add_custom_target(fibre_desktop_files ALL DEPENDS ${theme_icons} ${gzipped})

# Directories the install creates get the usual modes whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS fibreid RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Without the compilers' names and versions (the .comment section, which
# strip keeps), as in Debian's own packages.
install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/fibreid\" COMMAND_ERROR_IS_FATAL ANY)")
install(FILES ${out}/${FIBRE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${out}/${FIBRE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${theme}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${out}/fibreid.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Debian's name for the licence of a package is its copyright file.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${out}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fibreid)
set(CPACK_PACKAGE_VENDOR "${FIBRE_PUBLISHER}")
set(CPACK_PACKAGE_CONTACT "${FIBRE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "name a textile fibre from simple tests on a sample")
set(CPACK_PACKAGE_DESCRIPTION [[
A small teaching program: with a sample of a textile and the outcome of a
few simple tests at hand, the user clicks its only button and answers two or
three yes/no questions (does the sample burn quickly, does it dissolve in
acetone, can threads be drawn from its melt, is there a smell while it
burns). The program names the fibre (cotton, wool, acetate fibre, kapron or
lavsan) and adds it to the list in its window.
.
The questions and the results are in Russian.]])
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${FIBRE_MAINTAINER}")
# The commit's date stands for every time stamp in the package.
set(CPACK_FIBRE_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/gtk/cpack-options.cmake)
include(CPack)

# Releases are made of the plain build, so a sanitized one tests no package.
if(BUILD_TESTING AND NOT FIBRE_SANITIZE)
  # The package as CPack makes it, checked field by field and file by file;
  # then installed into a throwaway root and started through its desktop
  # entry on the private desktop.
  set(test_debs ${CMAKE_CURRENT_BINARY_DIR}/test-deb)
  add_test(NAME package_deb
           COMMAND ${FIBRE_PYTHON} ${PROJECT_SOURCE_DIR}/tests/package/deb_test.py
                   --build ${CMAKE_BINARY_DIR} --source ${PROJECT_SOURCE_DIR} --version ${PROJECT_VERSION} --app-id ${FIBRE_APP_ID}
                   --release-date ${FIBRE_RELEASE_DATE} --out ${test_debs})
  set_tests_properties(package_deb PROPERTIES FIXTURES_SETUP fibre_deb TIMEOUT 300 LABELS release)
  add_test(NAME e2e_gtk_installed
           COMMAND ${FIBRE_PYTHON} ${PROJECT_SOURCE_DIR}/tests/package/installed_test.py
                   --deb-dir ${test_debs} --app-id ${FIBRE_APP_ID}
                   --screenshots ${CMAKE_CURRENT_BINARY_DIR}/screenshots)
  set_tests_properties(e2e_gtk_installed PROPERTIES FIXTURES_REQUIRED fibre_deb TIMEOUT 180 LABELS "e2e;release")
endif()
