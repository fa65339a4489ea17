find_package(PkgConfig REQUIRED)
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
# Xlib itself, for the handler of a broken connection to the X server and
# for the one thing GDK does not say: which keys are down.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
fibre_add_platform(gtk)
target_link_libraries(fibre_platform_gtk PUBLIC PkgConfig::GTK3 PkgConfig::X11)
target_compile_definitions(fibre_platform_gtk PRIVATE FIBRE_APP_ID="${FIBRE_APP_ID}")
