# The widget tree, its layout, painting and events, and the standard
# widgets. The tests carry the built-in fonts; their stylesheets and
# pictures are made while they run.
foreach(unit BarLayout LineBreaker TextWidgets PaneEvents Pane)
  lumo_add_test(lwl_${unit}Test SOURCES ${unit}Test.cpp LIBS lumo_lwl lumo_test_support_widgets)
  lumo_add_builtin_fonts(lwl_${unit}Test)
endforeach()
# A widget tree in a window of SDL's dummy driver, without a desktop: drags
# through the pane (the window's drop target driven directly), copy and
# paste inside the program.
lumo_add_test(lwl_WindowingPaneTest SOURCES WindowingPaneTest.cpp
  LIBS lumo_lwl lumo_test_support_widgets ENVIRONMENT "SDL_VIDEODRIVER=dummy;DISPLAY=")
lumo_add_builtin_fonts(lwl_WindowingPaneTest)
# A widget tree in a real window: the test program runs under xvfb-run -a
# and is driven by xdotool, with the window tests' helpers.
# These tests drive SDL and Xlib themselves.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
lumo_add_test(lwl_WidgetWindowTest SOURCES WidgetWindowTest.cpp
  LIBS lumo_lwl lumo_test_support_widgets lumo_test_support_x11 lumo_sdl_x11_sanitizers
       PkgConfig::SDL2
  PREFIX xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96")
lumo_add_builtin_fonts(lwl_WidgetWindowTest)
# The pane's copy and paste against xclip on a real X server; the X11
# connection watches its socket on a helper thread.
lumo_add_test(lwl_WindowingPaneClipboardTest SOURCES WindowingPaneClipboardTest.cpp
  LIBS lumo_lwl lumo_test_support_process lumo_sdl_x11_sanitizers PkgConfig::X11 LABELS threads
  PREFIX xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96 -noreset")
# Drags between widgets of two windows on a real X server, driven by
# xdotool from a timer that also fires inside the drag's loop.
lumo_add_test(lwl_WidgetDragDropTest SOURCES WidgetDragDropTest.cpp
  LIBS lumo_lwl lumo_test_support_widgets lumo_test_support_x11 lumo_sdl_x11_sanitizers
       PkgConfig::SDL2 PkgConfig::X11
  LABELS threads
  PREFIX xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96 -noreset")
lumo_add_builtin_fonts(lwl_WidgetDragDropTest)
