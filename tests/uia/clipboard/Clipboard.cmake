# Clipboard and drag-and-drop. Formats, data objects, URI lists, drag
# detection and the drag-and-drop event protocol need no display. The X11
# clipboard and the drags run on a real X server (xvfb-run gives each run
# its own) against xclip, a misbehaving selection owner written here on
# Xlib (SelectionPeer.cpp), and between windows of the test program driven
# by xdotool, and against Tk's tkdnd (the scripts in tk/). The X11
# connection watches its socket on a helper thread. The server must not
# reset when its last client leaves between two tests (-noreset):
# connections made during a reset fail.
add_executable(uia_selection_peer SelectionPeer.cpp)
target_link_libraries(uia_selection_peer PRIVATE PkgConfig::X11)

lumo_add_test(uia_ClipboardX11Test SOURCES ClipboardX11Test.cpp
  LIBS lumo_uia lumo_test_support_process lumo_sdl_x11_sanitizers PkgConfig::SDL2 PkgConfig::X11
  LABELS threads
  PREFIX xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96 -noreset")
if(TARGET uia_ClipboardX11Test)
  target_compile_definitions(uia_ClipboardX11Test PRIVATE
    LUMO_SELECTION_PEER="$<TARGET_FILE:uia_selection_peer>")
  add_dependencies(uia_ClipboardX11Test uia_selection_peer)
endif()

lumo_add_test(uia_XdndTest SOURCES XdndTest.cpp
  LIBS lumo_uia lumo_test_support_x11 lumo_sdl_x11_sanitizers PkgConfig::SDL2 PkgConfig::X11
  LABELS threads
  PREFIX xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96 -noreset")

lumo_add_test(uia_ClipBoardFormatTest SOURCES ClipBoardFormatTest.cpp LIBS lumo_uia_clipboard)
lumo_add_test(uia_UriListTest SOURCES UriListTest.cpp LIBS lumo_uia_clipboard)
lumo_add_test(uia_XdndMessagesTest SOURCES XdndMessagesTest.cpp LIBS lumo_uia_clipboard)
lumo_add_test(uia_DropSourceTest SOURCES DropSourceTest.cpp LIBS lumo_uia_clipboard)
lumo_add_test(uia_DragDropProtocolTest SOURCES DragDropProtocolTest.cpp LIBS lumo_uia
  ENVIRONMENT "SDL_VIDEODRIVER=dummy;DISPLAY=")
