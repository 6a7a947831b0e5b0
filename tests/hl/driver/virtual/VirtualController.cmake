# The virtual controller and its driver.
lumo_add_test(hl_driver_VirtualControllerTest SOURCES VirtualControllerTest.cpp
  LIBS lumo_hl LABELS threads)
