# The libusb driver against virtual controllers shown through umockdev (see
# LUMO_UMOCKDEV_PREFIX), with lumo_test_support_umockdev.
lumo_add_test(hl_driver_LibusbDriverTest SOURCES LibusbDriverTest.cpp
  LIBS lumo_hl lumo_test_support_umockdev
  LABELS threads
  PREFIX ${LUMO_UMOCKDEV_PREFIX})
if(TARGET hl_driver_LibusbDriverTest)
  target_link_options(hl_driver_LibusbDriverTest PRIVATE -Wl,--export-dynamic-symbol=ioctl)
endif()

# The usbfs polling of the libusb benchmarks (lumo_test_support_usbfs_poll),
# whose poll and open come before umockdev's. Not in the ThreadSanitizer
# build: the sanitizer's report symbolizer closes its files through the
# close() this library interposes and deadlocks on itself.
lumo_add_test(hl_driver_UsbfsPollTest SOURCES UsbfsPollTest.cpp
  LIBS lumo_hl lumo_test_support_umockdev lumo_test_support_usbfs_poll
  PREFIX ${LUMO_UMOCKDEV_PREFIX})
if(TARGET hl_driver_UsbfsPollTest)
  target_link_options(hl_driver_UsbfsPollTest PRIVATE -Wl,--export-dynamic-symbol=ioctl
    -Wl,--export-dynamic-symbol=poll -Wl,--export-dynamic-symbol=open
    -Wl,--export-dynamic-symbol=open64 -Wl,--export-dynamic-symbol=close
    -Wl,--export-dynamic-symbol=__open_2 -Wl,--export-dynamic-symbol=__open64_2)
endif()
