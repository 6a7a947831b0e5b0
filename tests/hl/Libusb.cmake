# The libusb driver against virtual controllers shown through umockdev (see
# LUMO_UMOCKDEV_PREFIX); SerialIoctl.cpp keeps the emulation to one ioctl at a
# time.
lumo_add_test(hl_driver_LibusbDriverTest
  SOURCES driver/LibusbDriverTest.cpp driver/UsbfsBridge.cpp driver/SerialIoctl.cpp
    driver/TsanSuppressions.cpp
  LIBS lumo_hl PkgConfig::UMOCKDEV ${CMAKE_DL_LIBS}
  LABELS threads
  PREFIX ${LUMO_UMOCKDEV_PREFIX})
if(TARGET hl_driver_LibusbDriverTest)
  target_link_options(hl_driver_LibusbDriverTest PRIVATE -Wl,--export-dynamic-symbol=ioctl)
endif()
