# The libusb driver against virtual controllers shown through umockdev's
# usbfs emulation. The program runs under umockdev-wrapper, which preloads
# umockdev's library. A sanitizer runtime has to be the first library
# loaded, so a sanitizer build preloads it in front of umockdev's instead.
pkg_check_modules(UMOCKDEV REQUIRED IMPORTED_TARGET umockdev-1.0)
find_program(UMOCKDEV_WRAPPER umockdev-wrapper REQUIRED)

set(_umockdev_prefix ${UMOCKDEV_WRAPPER})
foreach(_sanitizer address thread)
  if(_sanitizer IN_LIST LUMO_SANITIZE)
    string(REPLACE "address" "asan" _runtime ${_sanitizer})
    string(REPLACE "thread" "tsan" _runtime ${_runtime})
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=lib${_runtime}.so
      OUTPUT_VARIABLE _runtime_path OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(_umockdev_prefix env LD_PRELOAD=${_runtime_path}:libumockdev-preload.so.0)
  endif()
endforeach()

lumo_add_test(hl_driver_LibusbDriverTest
  SOURCES driver/LibusbDriverTest.cpp driver/UsbfsBridge.cpp
  LIBS lumo_hl PkgConfig::UMOCKDEV
  LABELS threads
  PREFIX ${_umockdev_prefix})
