# vq4_check_firmware_image(<file> [<release>]): stops with a clear error
# unless the file is a plausible firmware image for the controller: a
# Cortex-M vector table (initial stack pointer in the controller's RAM, reset
# handler a Thumb address inside the image) and a size that fits its flash.
# Given the release the build declares (VQ4_FIRMWARE_RELEASE), an image with
# an information block must give that release in it. The memory map and the
# information block's place are read from the device layer's header
# (libs/hl/FirmwareImageLayout.h), so they are stated once.
#
# Also runs on its own, as the tests do:
#   cmake -DVQ4_FIRMWARE_IMAGE=FILE [-DVQ4_FIRMWARE_RELEASE=0x0027] -P cmake/VQ4FirmwareCheck.cmake
get_filename_component(_vq4_source_dir ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)

function(_vq4_layout_constant name out)
  file(STRINGS ${_vq4_source_dir}/libs/hl/FirmwareImageLayout.h line
    REGEX "constexpr std::(uint32_t|size_t) ${name} = (0x[0-9A-Fa-f]+|[0-9]+);")
  string(REGEX MATCH " = (0x[0-9A-Fa-f]+|[0-9]+)" value "${line}")
  set(value "${CMAKE_MATCH_1}")
  if(NOT value)
    message(FATAL_ERROR "FirmwareImageLayout.h has no ${name}")
  endif()
  math(EXPR value "${value}")
  set(${out} ${value} PARENT_SCOPE)
endfunction()

# The little-endian word of `bytes` bytes (default 4) at a byte offset of a
# hex dump.
function(_vq4_word hex offset out)
  set(last 3)
  if(ARGC GREATER 3)
    math(EXPR last "${ARGV3} - 1")
  endif()
  math(EXPR at "${offset} * 2")
  set(value 0)
  foreach(byte RANGE ${last} 0 -1)
    math(EXPR pos "${at} + ${byte} * 2")
    string(SUBSTRING "${hex}" ${pos} 2 digits)
    math(EXPR value "(${value} << 8) | 0x${digits}")
  endforeach()
  set(${out} ${value} PARENT_SCOPE)
endfunction()

# "0x0027 (0.2.7)": a release as it is configured and as users read it.
function(_vq4_release_text release out)
  math(EXPR hex "${release}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${hex}" 2 -1 digits)
  string(TOUPPER "${digits}" digits)
  string(LENGTH "${digits}" length)
  while(length LESS 4)
    string(PREPEND digits "0")
    math(EXPR length "${length} + 1")
  endwhile()
  math(EXPR major "${release} >> 8")
  math(EXPR minor "(${release} >> 4) & 15")
  math(EXPR patch "${release} & 15")
  set(${out} "0x${digits} (${major}.${minor}.${patch})" PARENT_SCOPE)
endfunction()

# The release the image's information block gives against the declared one.
function(_vq4_check_release file size release)
  _vq4_layout_constant(kInfoOffset infoOffset)
  _vq4_layout_constant(kInfoSize infoSize)
  _vq4_layout_constant(kInfoMagic infoMagic)
  math(EXPR infoEnd "${infoOffset} + ${infoSize}")
  if(size LESS infoEnd)
    return()
  endif()
  file(READ "${file}" info OFFSET ${infoOffset} LIMIT 6 HEX)
  _vq4_word("${info}" 0 magic)
  if(NOT magic EQUAL infoMagic)
    return()
  endif()
  _vq4_word("${info}" 4 imageRelease 2)
  if(NOT imageRelease EQUAL release)
    _vq4_release_text(${release} declared)
    _vq4_release_text(${imageRelease} given)
    message(FATAL_ERROR "VQ4_FIRMWARE_RELEASE is ${declared}, but the information block of "
      "${file} gives the release ${given}")
  endif()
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
  if(ARGC GREATER 1)
    _vq4_check_release("${file}" ${size} ${ARGV1})
  endif()
endfunction()


if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(DEFINED VQ4_FIRMWARE_RELEASE)
    math(EXPR _release "${VQ4_FIRMWARE_RELEASE}")
    vq4_check_firmware_image("${VQ4_FIRMWARE_IMAGE}" ${_release})
  else()
    vq4_check_firmware_image("${VQ4_FIRMWARE_IMAGE}")
  endif()
  message(STATUS "VQ4_FIRMWARE_IMAGE: ${VQ4_FIRMWARE_IMAGE} is a plausible firmware image")
endif()
