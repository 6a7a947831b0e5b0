lumo_add_test(app_VQ4UpdaterUpgradeLogicTest SOURCES VQ4UpdaterUpgradeLogicTest.cpp
  LIBS lumo_app_logic LABELS threads)
if(TARGET app_VQ4UpdaterUpgradeLogicTest)
  target_include_directories(app_VQ4UpdaterUpgradeLogicTest PRIVATE ${PROJECT_SOURCE_DIR}/tests)
endif()
lumo_add_test(app_FirmwareBackupTest SOURCES FirmwareBackupTest.cpp LIBS lumo_app_logic)
lumo_add_test(app_FirmwareReadBackTest SOURCES FirmwareReadBackTest.cpp LIBS lumo_app_logic)
lumo_add_test(app_FirmwareUpdaterConfigTest SOURCES FirmwareUpdaterConfigTest.cpp
  LIBS lumo_app_logic)
lumo_add_test(app_VirtualControllerSetupTest SOURCES VirtualControllerSetupTest.cpp
  LIBS lumo_app_logic)

# The wizard in a pane with the program's stylesheet, pictures and fonts, on
# a scripted controller.
lumo_add_test(app_UpdateWizardMainWidgetTest SOURCES UpdateWizardMainWidgetTest.cpp
  LIBS lumo_wizard lumo_test_support_widgets lumo_test_support_wizard)
if(TARGET app_UpdateWizardMainWidgetTest)
  lumo_wizard_resources(app_UpdateWizardMainWidgetTest)
endif()
# The wizard's stylesheet over the wizard's own widget tree, from the
# built-in resources and from a skin folder. The test carries the built-in
# fonts and the stylesheet; its pictures, one colour each at the artwork's
# sizes, are made while it runs.
lumo_add_test(app_WizardStyleTest SOURCES WizardStyleTest.cpp
  LIBS lumo_wizard lumo_test_support_widgets lumo_test_support_wizard vq4_artwork_sizes)
if(TARGET app_WizardStyleTest)
  target_compile_definitions(app_WizardStyleTest PRIVATE
    LUMO_FONT_DIR="${LUMO_FONT_DIR}"
    LUMO_WIZARD_STYLESHEET="${PROJECT_SOURCE_DIR}/app/resources/FirmwareUpdaterStyles.txt")
  lumo_add_builtin_fonts(app_WizardStyleTest RESOURCES
    STYLESHEET FirmwareUpdaterStyles.txt ${PROJECT_SOURCE_DIR}/app/resources/FirmwareUpdaterStyles.txt)
endif()
lumo_add_test(app_UpdateVerdictTest SOURCES UpdateVerdictTest.cpp LIBS lumo_app_logic)
lumo_add_test(app_ControllerLockTest SOURCES ControllerLockTest.cpp LIBS lumo_app_logic)
# Where the desktop program takes its skin from.
lumo_add_test(app_SkinSettingTest SOURCES SkinSettingTest.cpp LIBS lumo_wizard)
# The scale the desktop program's window is drawn at.
lumo_add_test(app_WindowScaleChoiceTest SOURCES WindowScaleChoiceTest.cpp LIBS lumo_wizard)
lumo_add_test(app_FirmwareFileTest SOURCES FirmwareFileTest.cpp
  LIBS lumo_app_logic lumo_test_support_firmware)
lumo_add_test(app_FirmwareOriginTest SOURCES FirmwareOriginTest.cpp LIBS lumo_app_logic)
# Signatures made with minisign while the test runs.
lumo_add_test(app_MinisignVerifierTest SOURCES MinisignVerifierTest.cpp
  LIBS lumo_app_logic lumo_test_support_process)
