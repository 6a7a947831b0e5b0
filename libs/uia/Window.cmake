# Windows: SDL windows on X11. The native X11 window (NativeX11) and the
# X server's DPI need Xlib.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
target_link_libraries(lumo_uia PUBLIC PkgConfig::X11)
