# The build's check of a firmware image given with -DVQ4_FIRMWARE_IMAGE: a
# plausible image passes, anything else stops the configuration with a
# message that says what is wrong. Stack pointer 0x20020000 and reset handler
# 0x08000201 are a valid pair.
set(_check ${PROJECT_SOURCE_DIR}/cmake/VQ4FirmwareCheck.cmake)
set(_run ${CMAKE_CURRENT_SOURCE_DIR}/firmware-image-check.sh ${_check})
set(_sp "\\000\\000\\002\\040")
set(_reset "\\001\\002\\000\\010")
foreach(case
    "plausible|${_sp}|${_reset}|4096|is a plausible firmware image"
    "stack-outside-ram|\\000\\000\\000\\020|${_reset}|4096|initial stack pointer 0x10000000"
    "reset-not-thumb|${_sp}|\\000\\002\\000\\010|4096|reset handler 0x8000200"
    "reset-beyond-image|${_sp}|\\001\\020\\000\\010|4096|reset handler 0x8001001"
    "larger-than-flash|${_sp}|${_reset}|300000|has 300000 bytes")
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 sp)
  list(GET fields 2 reset)
  list(GET fields 3 size)
  list(GET fields 4 says)
  add_test(NAME app_FirmwareImageCheck.${name} COMMAND ${_run} ${sp} ${reset} ${size})
  set_tests_properties(app_FirmwareImageCheck.${name} PROPERTIES PASS_REGULAR_EXPRESSION "${says}")
endforeach()
