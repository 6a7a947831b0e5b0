lumo_add_test(lwl_StyleParser2Test SOURCES StyleParser2Test.cpp LIBS lumo_lwl)
lumo_add_test(lwl_InternedNameTableTest SOURCES InternedNameTableTest.cpp LIBS lumo_lwl
  LABELS threads)
lumo_add_test(lwl_DiagnosticListenersTest SOURCES DiagnosticListenersTest.cpp LIBS lumo_lwl)
