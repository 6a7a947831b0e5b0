# The widget tree, its layout, painting and events, and the standard
# widgets. The tests carry the built-in fonts; their stylesheets and
# pictures are made while they run.
set(WIDGET_TEST_SUPPORT
  ${CMAKE_CURRENT_LIST_DIR}/StyleTestSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WidgetTestSupport.cpp)
foreach(unit BarLayout LineBreaker TextWidgets PaneEvents)
  lumo_add_test(lwl_${unit}Test SOURCES ${unit}Test.cpp ${WIDGET_TEST_SUPPORT} LIBS lumo_lwl)
  lumo_add_builtin_fonts(lwl_${unit}Test)
endforeach()
