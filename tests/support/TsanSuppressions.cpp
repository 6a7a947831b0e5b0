// Test support for programs that run libusb under umockdev with
// ThreadSanitizer: GLib, umockdev, libudev and libusb are not instrumented,
// so their own atomics and lock-free allocators look like races. Races in
// this program's code show frames of none of them.
extern "C" const char* __tsan_default_suppressions() {
    return "race:libglib-2.0.so\n"
           "race:libumockdev.so\n"
           "race:libumockdev-preload.so\n"
           "race:libudev.so\n"
           "race:libusb-1.0.so\n";
}
