# The stylesheet parser and the interned names of the style vocabulary.
lumo_add_test(lwl_StyleParserTest SOURCES StyleParserTest.cpp LIBS lumo_lwl)
lumo_add_test(lwl_InternedNameTableTest SOURCES InternedNameTableTest.cpp LIBS lumo_lwl
  LABELS threads)
