# Windows: SDL windows on X11. The native X11 window (NativeX11) and the X
# server's DPI need Xlib.
target_link_libraries(lumo_uia_window PRIVATE PkgConfig::SDL2 PkgConfig::X11)
