# vq4_firmware_image(<image variable> <record variable>)
#
# The firmware image the programs carry. -DVQ4_FIRMWARE_IMAGE=FILE takes the
# controller's real firmware as a raw binary; it is checked here, at
# configure time, against the controller's memory map as the device layer
# states it (libs/hl/FirmwareImageLayout.h): a plausible Cortex-M vector table
# (initial stack pointer in RAM, reset handler in the image with the Thumb
# bit), a size that fits the flash and, when the image has an information
# block, the release VQ4_FIRMWARE_RELEASE declares. Without it the build
# generates a test image, marked as one, that only the virtual controller
# accepts. -DVQ4_FIRMWARE_RELEASE gives the release the image carries
# (default 0x0027).
#
# Either image then goes through lumo-firmware-image --record at build time:
# the checks the program makes before it writes an image (information block
# included, against the declared release), and a header (the record
# variable's file, vq4_firmware_record.h) with the image's size and the
# CRC-32 of all of it, which the program checks again at run time.
set(VQ4_FIRMWARE_IMAGE "" CACHE FILEPATH
  "The controller's firmware as a raw binary; empty for a generated test image")
set(VQ4_FIRMWARE_RELEASE "0x0027" CACHE STRING "The release the firmware image carries (bcdDevice)")

include(${CMAKE_CURRENT_LIST_DIR}/VQ4FirmwareCheck.cmake)

function(vq4_firmware_image out record)
  if(NOT VQ4_FIRMWARE_RELEASE MATCHES "^(0x[0-9A-Fa-f]+|[0-9]+)$")
    message(FATAL_ERROR "VQ4_FIRMWARE_RELEASE: ${VQ4_FIRMWARE_RELEASE} is not a number")
  endif()
  math(EXPR release "${VQ4_FIRMWARE_RELEASE}")
  if(release GREATER 65535)
    message(FATAL_ERROR "VQ4_FIRMWARE_RELEASE: ${VQ4_FIRMWARE_RELEASE} is not a 16-bit release")
  endif()
  set(VQ4_FIRMWARE_RELEASE_NUMBER ${release} PARENT_SCOPE)
  if(VQ4_FIRMWARE_IMAGE)
    get_filename_component(file "${VQ4_FIRMWARE_IMAGE}" ABSOLUTE)
    vq4_check_firmware_image("${file}" ${release})
    # A changed image is checked again.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
    message(STATUS "Firmware image: ${file}")
  else()
    set(file ${CMAKE_CURRENT_BINARY_DIR}/vq4-test-firmware.bin)
    add_custom_command(OUTPUT ${file}
      COMMAND lumo-firmware-image ${file} 223476 ${release}
      DEPENDS lumo-firmware-image
      COMMENT "Making the test firmware image")
    message(STATUS "Firmware image: a generated test image (set VQ4_FIRMWARE_IMAGE for the real one)")
  endif()
  set(header ${CMAKE_CURRENT_BINARY_DIR}/vq4-firmware/vq4_firmware_record.h)
  add_custom_command(OUTPUT ${header}
    COMMAND lumo-firmware-image --record ${file} ${release} ${header}
    DEPENDS lumo-firmware-image ${file}
    COMMENT "Checking the firmware image and recording its CRC-32")
  set(${out} "${file}" PARENT_SCOPE)
  set(${record} "${header}" PARENT_SCOPE)
endfunction()

# vq4_firmware_public_keys(<source variable> [KEYS <key line>...])
#
# The maker's minisign public keys that firmware files must be signed with:
# -DVQ4_FIRMWARE_PUBLIC_KEYS takes a CMake list (entries separated by ";") of
# public key lines, the base64 line of a minisign .pub file ("RW...", the one
# `minisign -G` prints); empty (the default) for none. At build time
# lumo-firmware-keys checks each with the parser the programs use and writes
# the source of MakerPublicKeys::lines() (the source variable's file); a key
# that is not a minisign Ed25519 public key, or two with one key id, stop the
# build naming the key. KEYS gives other keys than the build's (a program of
# the tests). The source goes to vq4-firmware in the current binary
# directory.
set(VQ4_FIRMWARE_PUBLIC_KEYS "" CACHE STRING
  "The maker's minisign public keys (base64 key lines, ;-separated) for firmware files; empty for none")

function(vq4_firmware_public_keys out)
  cmake_parse_arguments(K "" "" "KEYS" ${ARGN})
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/vq4-firmware)
  set(given ${VQ4_FIRMWARE_PUBLIC_KEYS})
  if(K_KEYS)
    set(given ${K_KEYS})
  endif()
  # One key a line; the file changes (and the keys are checked again) only
  # when the list does.
  list(JOIN given "\n" keys)
  file(CONFIGURE OUTPUT ${dir}/public-keys.txt CONTENT "${keys}\n" @ONLY)
  set(source ${dir}/MakerPublicKeyLines.cpp)
  add_custom_command(OUTPUT ${source}
    COMMAND lumo-firmware-keys ${dir}/public-keys.txt ${source}
    DEPENDS lumo-firmware-keys ${dir}/public-keys.txt
    COMMENT "Checking the maker's public keys for firmware files"
    VERBATIM)
  if(NOT K_KEYS)
    list(LENGTH given count)
    message(STATUS "Maker's public keys for firmware files: ${count}")
  endif()
  set(${out} "${source}" PARENT_SCOPE)
endfunction()
