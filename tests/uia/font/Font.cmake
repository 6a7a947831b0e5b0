# Fonts: UTF-8 reading, glyph blending, render caches, the font registry and
# text layout. The tests that need real fonts carry the built-in ones.
lumo_add_test(uia_Utf8ReaderTest SOURCES Utf8ReaderTest.cpp LIBS lumo_uia_font)
lumo_add_test(uia_GlyphPainterTest SOURCES GlyphPainterTest.cpp
  LIBS lumo_uia_font lumo_test_support_pictures)
foreach(unit FTRenderCache FontRegistry Font)
  lumo_add_test(uia_${unit}Test SOURCES ${unit}Test.cpp
    LIBS lumo_uia_font lumo_test_support_pictures)
  lumo_add_builtin_fonts(uia_${unit}Test)
endforeach()
# The render cache's test opens the fonts with FreeType itself.
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
if(TARGET uia_FTRenderCacheTest)
  target_link_libraries(uia_FTRenderCacheTest PRIVATE PkgConfig::FREETYPE)
endif()
