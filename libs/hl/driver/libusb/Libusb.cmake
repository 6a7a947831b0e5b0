# The libusb driver for real controllers (this folder). libusb's own
# Linux backend watches udev for hotplug, so the driver needs no direct
# libudev link.
pkg_check_modules(LIBUSB REQUIRED IMPORTED_TARGET libusb-1.0)
target_link_libraries(lumo_hl PUBLIC PkgConfig::LIBUSB)
