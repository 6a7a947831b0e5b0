# The toolkit's diagnostic listeners.
lumo_add_test(lwl_DiagnosticListenersTest SOURCES DiagnosticListenersTest.cpp LIBS lumo_lwl)
