# The build's check of a firmware image given with -DVQ4_FIRMWARE_IMAGE: a
# plausible image passes, anything else stops the configuration with a
# message that says what is wrong. Stack pointer 0x20020000 and reset handler
# 0x08000201 are a valid pair. An information block ("VQ4I", then the
# release 0x0027) must give the release VQ4_FIRMWARE_RELEASE declares.
set(_check ${PROJECT_SOURCE_DIR}/cmake/VQ4FirmwareCheck.cmake)
set(_run ${CMAKE_CURRENT_SOURCE_DIR}/firmware-image-check.sh ${_check})
set(_sp "\\000\\000\\002\\040")
set(_reset "\\001\\002\\000\\010")
set(_info "\\126\\121\\064\\111\\047\\000")
foreach(case
    "plausible|${_sp}|${_reset}|4096|||is a plausible firmware image"
    "stack-outside-ram|\\000\\000\\000\\020|${_reset}|4096|||initial stack pointer 0x10000000"
    "reset-not-thumb|${_sp}|\\000\\002\\000\\010|4096|||reset handler 0x8000200"
    "reset-beyond-image|${_sp}|\\001\\020\\000\\010|4096|||reset handler 0x8001001"
    "larger-than-flash|${_sp}|${_reset}|300000|||has 300000 bytes"
    "info-release-declared|${_sp}|${_reset}|4096|${_info}|0x0027|is a plausible firmware image"
    "no-info-any-release|${_sp}|${_reset}|4096||0x0100|is a plausible firmware image"
    "info-release-differs|${_sp}|${_reset}|4096|${_info}|0x0026|VQ4_FIRMWARE_RELEASE is 0x0026 \\(0.2.6\\), but the information block of .+image\\.bin gives the release 0x0027 \\(0.2.7\\)")
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 sp)
  list(GET fields 2 reset)
  list(GET fields 3 size)
  list(GET fields 4 info)
  list(GET fields 5 release)
  list(GET fields 6 says)
  # CMake wraps its messages: any space may come out as a line break.
  string(REPLACE " " "[ \n]+" says "${says}")
  add_test(NAME app_firmware_FirmwareImageCheck.${name}
    COMMAND ${_run} ${sp} ${reset} ${size} "${info}" "${release}")
  set_tests_properties(app_firmware_FirmwareImageCheck.${name} PROPERTIES PASS_REGULAR_EXPRESSION "${says}")
endforeach()

# The build-time step on the image the program will carry: the checks the
# program makes before it writes one, against the declared release, stop the
# build naming what is wrong; a passing image gets its size and CRC-32
# recorded.
set(_record ${CMAKE_CURRENT_SOURCE_DIR}/firmware-image-record.sh $<TARGET_FILE:lumo-firmware-image>)
foreach(case
    "records|0x0027||VQ4_FIRMWARE_CRC32 0x[0-9A-F]+u"
    "release-differs|0x0026||gives the release 0.2.7 \\(0x0027\\), but it is stated as 0.2.6 \\(0x0026\\)"
    "damaged|0x0027|4000|its information block gives the CRC-32 0x[0-9A-F]+, but the image's is")
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 release)
  list(GET fields 2 damageAt)
  list(GET fields 3 says)
  add_test(NAME app_firmware_FirmwareImageRecord.${name} COMMAND ${_record} ${release} "${damageAt}")
  set_tests_properties(app_firmware_FirmwareImageRecord.${name} PROPERTIES PASS_REGULAR_EXPRESSION "${says}")
endforeach()

# The build-time check of the maker's public keys (VQ4_FIRMWARE_PUBLIC_KEYS):
# a good key goes into the program's source, a key that is not one or a
# second key with the same key id stops the build naming the key.
set(_keys ${CMAKE_CURRENT_SOURCE_DIR}/firmware-keys-check.sh $<TARGET_FILE:lumo-firmware-keys>)
foreach(case
    "good|MAKER|\"MAKER\","
    "none||keys = {[ \n]+};"
    "not-base64|MAKER,RWQnot-a-key|\"RWQnot-a-key\" is not a minisign public key: the key is not base64"
    "twice|MAKER,MAKER|has the key id [0-9A-F]+ of ")
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 keys)
  list(GET fields 2 says)
  string(REPLACE "," ";" keys "${keys}")
  add_test(NAME app_firmware_FirmwareKeys.${name} COMMAND ${_keys} ${keys})
  set_tests_properties(app_firmware_FirmwareKeys.${name} PROPERTIES PASS_REGULAR_EXPRESSION "${says}")
endforeach()
