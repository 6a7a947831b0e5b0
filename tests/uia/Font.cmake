# Fonts: UTF-8 reading, glyph blending, render caches, the font registry and
# text layout. The tests that need real fonts carry the built-in ones.
set(FONT_TEST_SUPPORT ${CMAKE_CURRENT_LIST_DIR}/PictureTestSupport.cpp)
lumo_add_test(uia_Utf8ReaderTest SOURCES Utf8ReaderTest.cpp LIBS lumo_uia)
lumo_add_test(uia_GlyphPainterTest SOURCES GlyphPainterTest.cpp ${FONT_TEST_SUPPORT} LIBS lumo_uia)
foreach(unit FTRenderCache FontRegistry Font)
  lumo_add_test(uia_${unit}Test SOURCES ${unit}Test.cpp ${FONT_TEST_SUPPORT} LIBS lumo_uia)
  lumo_add_builtin_fonts(uia_${unit}Test)
endforeach()
