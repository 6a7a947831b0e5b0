# Fonts: FreeType opens the built-in TrueType fonts from memory and renders
# their glyphs.
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
target_link_libraries(lumo_uia_font PRIVATE PkgConfig::FREETYPE)
