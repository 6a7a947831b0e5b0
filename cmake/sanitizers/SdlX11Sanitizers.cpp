// What the sanitizers are told about SDL's X11 video, in the program and the
// window tests: allocations Xlib and D-Bus keep for the life of the process,
// and a read past one of SDL's own buffers (sdl-x11.asan.supp beside this
// file). The sanitizer runtimes call these hooks when the program defines
// them.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n"
           "leak:libX11.so\n";
}

extern "C" const char* __asan_default_options() {
    return "suppressions=" LUMO_SDL_ASAN_SUPPRESSIONS;
}
