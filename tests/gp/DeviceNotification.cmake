# Device arrival notifications: the listener list and its dispatch, the
# hand-over to the user-interface thread, and the decoding of system events.
lumo_add_test(gp_DeviceNotificationHelperTest SOURCES DeviceNotificationHelperTest.cpp
  LIBS lumo_gp LABELS threads)
lumo_add_test(gp_UdevEventDecoderTest SOURCES UdevEventDecoderTest.cpp LIBS lumo_gp)

# The udev monitor end to end, under umockdev's preload library.
pkg_check_modules(UMOCKDEV IMPORTED_TARGET umockdev-1.0)
if(UMOCKDEV_FOUND)
  # The emulator wraps the test program both when its tests are listed and
  # when they run.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_SOURCE_DIR}/umockdev-run.sh)
  lumo_add_test(gp_DeviceNotificationUdevTest SOURCES DeviceNotificationUdevTest.cpp
    LIBS lumo_gp PkgConfig::UMOCKDEV LABELS threads)
  unset(CMAKE_CROSSCOMPILING_EMULATOR)
endif()

# The helper thread that watches a descriptor for the notifications and the
# user-interface layer's connections.
lumo_add_test(gp_FdWatcherTest SOURCES FdWatcherTest.cpp LIBS lumo_gp LABELS threads)
