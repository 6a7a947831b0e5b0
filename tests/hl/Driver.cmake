lumo_add_test(hl_driver_VirtualControllerTest SOURCES driver/VirtualControllerTest.cpp
  LIBS lumo_hl LABELS threads)
