# Device arrival notifications: the listener list and its dispatch, the
# hand-over to the user-interface thread, and the decoding of system events.
lumo_add_test(gp_DeviceNotificationHelperTest SOURCES DeviceNotificationHelperTest.cpp
  LIBS lumo_gp LABELS threads)
lumo_add_test(gp_UdevEventDecoderTest SOURCES UdevEventDecoderTest.cpp LIBS lumo_gp)
