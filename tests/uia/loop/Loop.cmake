# The loop: one-shot timers and the window tick.
lumo_add_test(uia_EventTimerManagerTest SOURCES EventTimerManagerTest.cpp LIBS lumo_uia_loop)
