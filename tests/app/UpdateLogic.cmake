lumo_add_test(app_VQ4UpdaterUpgradeLogicTest SOURCES VQ4UpdaterUpgradeLogicTest.cpp
  LIBS lumo_app_logic LABELS threads)
lumo_add_test(app_FirmwareUpdaterConfigTest SOURCES FirmwareUpdaterConfigTest.cpp
  LIBS lumo_app_logic)
lumo_add_test(app_VirtualControllerSetupTest SOURCES VirtualControllerSetupTest.cpp
  LIBS lumo_app_logic)

# The wizard in a pane with the program's stylesheet, pictures and fonts, on
# a scripted controller.
lumo_add_test(app_UpdateWizardMainWidgetTest SOURCES UpdateWizardMainWidgetTest.cpp
  LIBS lumo_wizard lumo_test_support_widgets)
if(TARGET app_UpdateWizardMainWidgetTest)
  lumo_wizard_resources(app_UpdateWizardMainWidgetTest)
endif()
lumo_add_test(app_UpdateVerdictTest SOURCES UpdateVerdictTest.cpp LIBS lumo_app_logic)
