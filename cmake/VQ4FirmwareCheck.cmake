# vq4_check_firmware_image(<file>): stops with a clear error unless the file
# is a plausible firmware image for the controller: a Cortex-M vector table
# (initial stack pointer in the controller's RAM, reset handler a Thumb
# address inside the image) and a size that fits its flash. The memory map is
# read from the device layer's header (libs/hl/FirmwareImageLayout.h), so it
# is stated once.
#
# Also runs on its own, as the tests do:
#   cmake -DVQ4_FIRMWARE_IMAGE=FILE -P cmake/VQ4FirmwareCheck.cmake
get_filename_component(_vq4_source_dir ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)

function(_vq4_layout_constant name out)
  file(STRINGS ${_vq4_source_dir}/libs/hl/FirmwareImageLayout.h line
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

function(vq4_check_firmware_image file)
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


if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  vq4_check_firmware_image("${VQ4_FIRMWARE_IMAGE}")
  message(STATUS "VQ4_FIRMWARE_IMAGE: ${VQ4_FIRMWARE_IMAGE} is a plausible firmware image")
endif()
