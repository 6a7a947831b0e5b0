# Clipboard and drag-and-drop: the X11 selections and the drag protocol on a
# connection of their own (Xlib), the drag image's shape (the X shape
# extension, libXext), random names for the internal format (Boost.UUID,
# header-only); the drag source follows the pointer in SDL's events.
pkg_check_modules(XEXT REQUIRED IMPORTED_TARGET xext)
target_link_libraries(lumo_uia_clipboard PRIVATE PkgConfig::X11 PkgConfig::XEXT PkgConfig::SDL2)
