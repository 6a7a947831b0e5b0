# The widget tree, its layout, painting and events, and the standard
# widgets. The tests carry the built-in fonts; their stylesheets and
# pictures are made while they run.
set(WIDGET_TEST_SUPPORT
  ${CMAKE_CURRENT_LIST_DIR}/StyleTestSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WidgetTestSupport.cpp)
foreach(unit BarLayout LineBreaker TextWidgets PaneEvents Pane)
  lumo_add_test(lwl_${unit}Test SOURCES ${unit}Test.cpp ${WIDGET_TEST_SUPPORT} LIBS lumo_lwl)
  lumo_add_builtin_fonts(lwl_${unit}Test)
endforeach()
# A widget tree in a window of SDL's dummy driver, without a desktop: drags
# through the pane (the window's drop target driven directly), copy and
# paste inside the program.
lumo_add_test(lwl_WindowingPaneTest SOURCES WindowingPaneTest.cpp ${WIDGET_TEST_SUPPORT}
  LIBS lumo_lwl ENVIRONMENT "SDL_VIDEODRIVER=dummy;DISPLAY=")
lumo_add_builtin_fonts(lwl_WindowingPaneTest)
# A widget tree in a real window: the test program runs under xvfb-run -a
# and is driven by xdotool, with the window tests' helpers.
set(UIA_TESTS ${PROJECT_SOURCE_DIR}/tests/uia)
# These tests drive SDL and Xlib themselves.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
lumo_add_test(lwl_WidgetWindowTest
  SOURCES WidgetWindowTest.cpp ${WIDGET_TEST_SUPPORT} ${UIA_TESTS}/WindowTestSupport.cpp
          ${UIA_TESTS}/SdlX11Sanitizers.cpp
  LIBS lumo_lwl PkgConfig::SDL2
  PREFIX xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96")
lumo_add_builtin_fonts(lwl_WidgetWindowTest)
set_property(SOURCE ${UIA_TESTS}/SdlX11Sanitizers.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  LUMO_SDL_ASAN_SUPPRESSIONS="${PROJECT_SOURCE_DIR}/tests/sanitizers/sdl-x11.asan.supp")
# The pane's copy and paste against xclip on a real X server; the X11
# connection watches its socket on a helper thread.
lumo_add_test(lwl_WindowingPaneClipboardTest
  SOURCES WindowingPaneClipboardTest.cpp ${UIA_TESTS}/ChildProcess.cpp
          ${UIA_TESTS}/SdlX11Sanitizers.cpp
  LIBS lumo_lwl PkgConfig::X11 LABELS threads
  PREFIX xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96 -noreset")
# Drags between widgets of two windows on a real X server, driven by
# xdotool from a timer that also fires inside the drag's loop.
lumo_add_test(lwl_WidgetDragDropTest
  SOURCES WidgetDragDropTest.cpp ${WIDGET_TEST_SUPPORT} ${UIA_TESTS}/WindowTestSupport.cpp
          ${UIA_TESTS}/ChildProcess.cpp ${UIA_TESTS}/XdotoolScript.cpp
          ${UIA_TESTS}/SdlX11Sanitizers.cpp
  LIBS lumo_lwl PkgConfig::SDL2 PkgConfig::X11 LABELS threads
  PREFIX xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96 -noreset")
lumo_add_builtin_fonts(lwl_WidgetDragDropTest)
