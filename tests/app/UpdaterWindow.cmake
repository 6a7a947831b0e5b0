# The desktop updater end to end: the real vq4-updater started by the test
# on its own X server (xvfb-run -a), on the virtual controller of
# --simulate, driven by xdotool and watched through --state-file and its
# pictures. Its device operations run on a helper thread, hence "threads".
# The test reads the program's window through Xlib, drops firmware files on
# it as a file manager does, and makes those files.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
lumo_add_test(app_VQ4UpdaterWindowTest SOURCES gui/VQ4UpdaterWindowTest.cpp
  LIBS lumo_uia lumo_app_logic lumo_test_support_updater lumo_test_support_x11
       lumo_test_support_firmware lumo_sdl_x11_sanitizers
       PkgConfig::X11
  LABELS threads
  PREFIX xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96")
if(TARGET app_VQ4UpdaterWindowTest)
  target_compile_definitions(app_VQ4UpdaterWindowTest PRIVATE
    VQ4_UPDATER="$<TARGET_FILE:vq4-updater>")
  add_dependencies(app_VQ4UpdaterWindowTest vq4-updater)
endif()

# The same program on a HiDPI server (192 DPI; the test sets Xft.dpi 192):
# the window's scale, its pictures and texts at scale 2, and the clicks.
lumo_add_test(app_VQ4UpdaterWindowScaleTest SOURCES gui/VQ4UpdaterWindowScaleTest.cpp
  LIBS lumo_uia lumo_test_support_updater lumo_test_support_x11 lumo_sdl_x11_sanitizers
  PREFIX xvfb-run -a -s "-screen 0 2560x1600x24 -dpi 192 -noreset")
if(TARGET app_VQ4UpdaterWindowScaleTest)
  add_dependencies(app_VQ4UpdaterWindowScaleTest vq4-updater)
endif()
