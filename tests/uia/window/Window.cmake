# Windows. The rules (placement, scales, device contexts, accelerators,
# menus) and creation without a display need no X server; the windows
# themselves run on a real one: the test program runs under xvfb-run -a,
# which gives every run its own server (a display number taken by a
# parallel run makes it try the next), and is driven by xdotool.
# lumo_sdl_x11_sanitizers tells the sanitizers about SDL's X11 video.
lumo_add_test(uia_WindowRulesTest SOURCES WindowRulesTest.cpp
  LIBS lumo_uia lumo_sdl_x11_sanitizers)
lumo_add_test(uia_WindowTest SOURCES WindowTest.cpp
  LIBS lumo_uia lumo_test_support_x11 lumo_sdl_x11_sanitizers PkgConfig::SDL2
  PREFIX xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96")
lumo_add_test(uia_WindowDpiTest SOURCES WindowDpiTest.cpp
  LIBS lumo_uia lumo_test_support_x11 lumo_sdl_x11_sanitizers PkgConfig::SDL2
  PREFIX xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 120")
# The message box presenter of the desktop: what it does without a display.
lumo_add_test(uia_MessageBoxPresenterSDLTest SOURCES MessageBoxPresenterSDLTest.cpp
  LIBS lumo_uia_window)
