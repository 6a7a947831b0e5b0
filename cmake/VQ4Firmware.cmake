# vq4_firmware_image(<output variable>)
#
# The firmware image the programs carry. -DVQ4_FIRMWARE_IMAGE=FILE takes the
# controller's real firmware as a raw binary; it is checked here, at
# configure time, against the controller's memory map as the device layer
# states it (libs/hl/FirmwareImageLayout.h): a plausible Cortex-M vector table
# (initial stack pointer in RAM, reset handler in the image with the Thumb
# bit) and a size that fits the flash. Without it the build generates a test
# image, marked as one, that only the virtual controller accepts.
# -DVQ4_FIRMWARE_RELEASE gives the release the image carries (default 0x0027).
set(VQ4_FIRMWARE_IMAGE "" CACHE FILEPATH
  "The controller's firmware as a raw binary; empty for a generated test image")
set(VQ4_FIRMWARE_RELEASE "0x0027" CACHE STRING "The release the firmware image carries (bcdDevice)")

function(_vq4_layout_constant name out)
  file(STRINGS ${PROJECT_SOURCE_DIR}/libs/hl/FirmwareImageLayout.h line
    REGEX "constexpr std::uint32_t ${name} = 0x[0-9A-Fa-f]+;")
  string(REGEX MATCH "0x[0-9A-Fa-f]+" value "${line}")
  if(NOT value)
    message(FATAL_ERROR "FirmwareImageLayout.h has no ${name}")
  endif()
  math(EXPR value "${value}")
  set(${out} ${value} PARENT_SCOPE)
endfunction()

# The little-endian 32-bit word at a byte offset of a hex dump.
function(_vq4_word hex offset out)
  math(EXPR at "${offset} * 2")
  set(value 0)
  foreach(byte 3 2 1 0)
    math(EXPR pos "${at} + ${byte} * 2")
    string(SUBSTRING "${hex}" ${pos} 2 digits)
    math(EXPR value "(${value} << 8) | 0x${digits}")
  endforeach()
  set(${out} ${value} PARENT_SCOPE)
endfunction()

function(_vq4_check_image file)
  if(NOT EXISTS "${file}" OR IS_DIRECTORY "${file}")
    message(FATAL_ERROR "VQ4_FIRMWARE_IMAGE: ${file} is not a file")
  endif()
  _vq4_layout_constant(kFlashBase flashBase)
  _vq4_layout_constant(kFlashSize flashSize)
  _vq4_layout_constant(kRamBase ramBase)
  _vq4_layout_constant(kRamSize ramSize)
  file(SIZE "${file}" size)
  if(size LESS 8 OR size GREATER flashSize)
    message(FATAL_ERROR
      "VQ4_FIRMWARE_IMAGE: ${file} has ${size} bytes; a firmware image has 8 to ${flashSize}")
  endif()
  file(READ "${file}" head LIMIT 8 HEX)
  _vq4_word("${head}" 0 sp)
  _vq4_word("${head}" 4 reset)
  math(EXPR ramEnd "${ramBase} + ${ramSize}")
  math(EXPR spAlign "${sp} % 4")
  if(sp LESS_EQUAL ramBase OR sp GREATER ramEnd OR NOT spAlign EQUAL 0)
    math(EXPR spHex "${sp}" OUTPUT_FORMAT HEXADECIMAL)
    message(FATAL_ERROR "VQ4_FIRMWARE_IMAGE: ${file} does not start with a Cortex-M vector table "
      "(initial stack pointer ${spHex} is not in the controller's RAM)")
  endif()
  math(EXPR thumb "${reset} & 1")
  math(EXPR entry "${reset} & ~1")
  math(EXPR imageEnd "${flashBase} + ${size}")
  if(NOT thumb EQUAL 1 OR entry LESS flashBase OR entry GREATER_EQUAL imageEnd)
    math(EXPR resetHex "${reset}" OUTPUT_FORMAT HEXADECIMAL)
    message(FATAL_ERROR "VQ4_FIRMWARE_IMAGE: ${file} does not start with a Cortex-M vector table "
      "(reset handler ${resetHex} is not a Thumb address inside the image)")
  endif()
endfunction()

function(vq4_firmware_image out)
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
    _vq4_check_image("${file}")
    # A changed image is checked again.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
    message(STATUS "Firmware image: ${file}")
    set(${out} "${file}" PARENT_SCOPE)
  else()
    set(file ${CMAKE_CURRENT_BINARY_DIR}/vq4-test-firmware.bin)
    add_custom_command(OUTPUT ${file}
      COMMAND lumo-firmware-image ${file} 223476 ${release}
      DEPENDS lumo-firmware-image
      COMMENT "Making the test firmware image")
    message(STATUS "Firmware image: a generated test image (set VQ4_FIRMWARE_IMAGE for the real one)")
    set(${out} "${file}" PARENT_SCOPE)
  endif()
endfunction()
