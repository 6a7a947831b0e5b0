# What a sanitizer build tells the runtime about SDL's X11 video: the
# allocations Xlib and D-Bus keep for the life of the process, and a read
# past one of SDL's own buffers (sanitizers/sdl-x11.asan.supp, read by the
# runtime when the program starts). An object library, so that the hooks
# always reach the program that links it: from an archive the linker would
# take no member only the sanitizer runtime asks for. The program links it
# in sanitizer builds; so do the tests that open SDL's video on X.
add_library(lumo_sdl_x11_sanitizers OBJECT EXCLUDE_FROM_ALL
  ${CMAKE_CURRENT_LIST_DIR}/sanitizers/SdlX11Sanitizers.cpp)
target_compile_definitions(lumo_sdl_x11_sanitizers PRIVATE
  LUMO_SDL_ASAN_SUPPRESSIONS="${CMAKE_CURRENT_LIST_DIR}/sanitizers/sdl-x11.asan.supp")
