lumo_add_test(hl_USBDeviceIdentityTest SOURCES USBDeviceIdentityTest.cpp LIBS lumo_hl)
lumo_add_test(hl_DeviceTableTest SOURCES DeviceTableTest.cpp LIBS lumo_hl)
lumo_add_test(hl_USBDeviceFactoryTest SOURCES USBDeviceFactoryTest.cpp LIBS lumo_hl LABELS threads)
lumo_add_test(hl_USBDeviceTest SOURCES USBDeviceTest.cpp LIBS lumo_hl LABELS threads)
