# The resource manager, the rule set and the resolved styles. The tests
# carry the built-in fonts, the wizard's stylesheet and a picture of their
# own as linked resources; further pictures are made while they run. (The
# wizard's stylesheet over the wizard's own tree is tested with the wizard,
# in tests/app.)
foreach(unit Init_Lwl LazyPicture ManagerContainer SkinFolder StyleSheet)
  lumo_add_test(lwl_${unit}Test SOURCES ${unit}Test.cpp LIBS lumo_lwl lumo_test_support_widgets)
  if(TARGET lwl_${unit}Test)
    target_compile_definitions(lwl_${unit}Test PRIVATE
      LUMO_FONT_DIR="${LUMO_FONT_DIR}"
      LUMO_WIZARD_STYLESHEET="${PROJECT_SOURCE_DIR}/app/resources/FirmwareUpdaterStyles.txt")
  endif()
  lumo_add_builtin_fonts(lwl_${unit}Test RESOURCES
    STYLESHEET FirmwareUpdaterStyles.txt ${PROJECT_SOURCE_DIR}/app/resources/FirmwareUpdaterStyles.txt
    PICTURE BG_HEADER_FU.PNG ${CMAKE_CURRENT_LIST_DIR}/data/bg_header_fu.png)
endforeach()
