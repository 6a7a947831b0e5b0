# The libusb driver against virtual controllers shown through umockdev (see
# LUMO_UMOCKDEV_PREFIX), with lumo_test_support_umockdev.
lumo_add_test(hl_driver_LibusbDriverTest SOURCES driver/LibusbDriverTest.cpp
  LIBS lumo_hl lumo_test_support_umockdev
  LABELS threads
  PREFIX ${LUMO_UMOCKDEV_PREFIX})
if(TARGET hl_driver_LibusbDriverTest)
  target_link_options(hl_driver_LibusbDriverTest PRIVATE -Wl,--export-dynamic-symbol=ioctl)
endif()
