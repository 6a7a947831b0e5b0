# vq4_artwork(RESOURCES <variable> [HIDPI] [ICONS <variable>] [TARGET <target>])
#
# The wizard's pictures and the program icon, drawn as SVG in
# app/resources/artwork/ and rendered to PNG with rsvg-convert (Debian
# librsvg2-bin) into <build>/artwork/ at build time. Each picture is rendered
# at its exact pixel size, so a source drawn at another size cannot slip
# through as a scaled picture.
#
#   RESOURCES  receives "PICTURE;<name>;<png>" triples for every picture,
#              ready for lumo_add_resources(<target> RESOURCES ${<variable>})
#   HIDPI      adds the "<name>@2x.png" pictures, rendered at twice the size,
#              which the toolkit draws at a display scale other than 1
#   ICONS      receives "<size>;<png>" pairs of the program icon at 16, 24,
#              32, 48, 64, 128 and 256 pixels, laid out as an icon theme
#              (<build>/artwork/hicolor/<size>x<size>/apps/vq4-updater.png)
#              beside VQ4_ARTWORK_ICON_SVG, the scalable source
#   TARGET     makes <target> depend on the rendering
#
# The render rules are made once, by the first call, together with the
# custom target vq4-artwork; later calls from any directory return the same
# files. A target that links the pictures depends on vq4-artwork (TARGET does
# that), which orders the rendering before it in every generator.
set(VQ4_ARTWORK_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/../app/resources/artwork)
cmake_path(NORMAL_PATH VQ4_ARTWORK_SOURCE_DIR)
set(VQ4_ARTWORK_ICON_SVG ${VQ4_ARTWORK_SOURCE_DIR}/vq4-updater.svg)
set(VQ4_ARTWORK_ICON_SIZES 16 24 32 48 64 128 256)

# Resource name, width and height of every picture the stylesheet names,
# read from the width and height of the <svg> element of its source (every
# SVG here but the icon's). Frame strips are drawn whole: their height is the
# frame height times the number of frames. A source whose size changes runs
# the configuration again.
file(GLOB _vq4_artwork_svgs CONFIGURE_DEPENDS ${VQ4_ARTWORK_SOURCE_DIR}/*.svg)
list(REMOVE_ITEM _vq4_artwork_svgs ${VQ4_ARTWORK_ICON_SVG})
set(VQ4_ARTWORK_PICTURES "")
set(_vq4_artwork_rows "")
foreach(_svg ${_vq4_artwork_svgs})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_svg})
  file(READ ${_svg} _text)
  string(REGEX MATCH "<svg[^>]*>" _tag "${_text}")
  set(_size "")
  foreach(_attribute width height)
    if(NOT _tag MATCHES "[ \t\r\n]${_attribute}=\"([0-9]+)\"")
      message(FATAL_ERROR "${_svg}: the <svg> element gives no ${_attribute} in whole pixels")
    endif()
    list(APPEND _size ${CMAKE_MATCH_1})
  endforeach()
  cmake_path(GET _svg STEM _stem)
  list(APPEND VQ4_ARTWORK_PICTURES ${_stem}.png ${_size})
  list(GET _size 0 _width)
  list(GET _size 1 _height)
  string(APPEND _vq4_artwork_rows "    {\"${_stem}.png\", ${_width}, ${_height}},\n")
endforeach()

# The same table for C++ (#include "artwork/WizardPictureSizes.h" with the
# target vq4_artwork_sizes): for tests and benchmarks that make pictures of
# their own at the artwork's sizes.
set(VQ4_ARTWORK_SIZES_DIR ${CMAKE_BINARY_DIR}/artwork/include)
file(CONFIGURE OUTPUT ${VQ4_ARTWORK_SIZES_DIR}/artwork/WizardPictureSizes.h CONTENT
"#pragma once
// The wizard's pictures by resource name at their pixel sizes (frame strips
// whole), made by cmake/VQ4Artwork.cmake from the width and height of their
// SVG sources in app/resources/artwork/.
#include <cstdint>

namespace Lumo::Artwork {

struct tPictureSize {
    const char* name;
    std::int32_t width, height;
};

inline constexpr tPictureSize kWizardPictureSizes[] = {
${_vq4_artwork_rows}};

} // namespace Lumo::Artwork
" @ONLY)
if(NOT TARGET vq4_artwork_sizes)
  add_library(vq4_artwork_sizes INTERFACE)
  target_include_directories(vq4_artwork_sizes INTERFACE ${VQ4_ARTWORK_SIZES_DIR})
endif()

function(_vq4_artwork_render svg png width height)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/artwork
    COMMAND ${VQ4_RSVG_CONVERT} --format png --width ${width} --height ${height}
            --output ${png} ${svg}
    DEPENDS ${svg}
    COMMENT "Rendering ${png}"
    VERBATIM)
endfunction()

# Makes the render rules and the vq4-artwork target; the lists go to global
# properties so that every later call returns the same files.
function(_vq4_artwork_rules)
  find_program(VQ4_RSVG_CONVERT rsvg-convert)
  if(NOT VQ4_RSVG_CONVERT)
    message(FATAL_ERROR "rsvg-convert renders the wizard's pictures: install the Debian package "
                        "librsvg2-bin (scripts/setup.sh)")
  endif()
  set(dir ${CMAKE_BINARY_DIR}/artwork)
  set(pictures "")
  set(pictures2x "")
  set(files "")
  list(LENGTH VQ4_ARTWORK_PICTURES n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 3)
    math(EXPR j "${i} + 1")
    math(EXPR k "${i} + 2")
    list(GET VQ4_ARTWORK_PICTURES ${i} name)
    list(GET VQ4_ARTWORK_PICTURES ${j} width)
    list(GET VQ4_ARTWORK_PICTURES ${k} height)
    cmake_path(GET name STEM stem)
    set(svg ${VQ4_ARTWORK_SOURCE_DIR}/${stem}.svg)
    _vq4_artwork_render(${svg} ${dir}/${name} ${width} ${height})
    math(EXPR width2 "${width} * 2")
    math(EXPR height2 "${height} * 2")
    _vq4_artwork_render(${svg} ${dir}/${stem}@2x.png ${width2} ${height2})
    list(APPEND pictures PICTURE ${name} ${dir}/${name})
    list(APPEND pictures2x PICTURE ${stem}@2x.png ${dir}/${stem}@2x.png)
    list(APPEND files ${dir}/${name} ${dir}/${stem}@2x.png)
  endforeach()
  set(icons "")
  foreach(size ${VQ4_ARTWORK_ICON_SIZES})
    set(png ${dir}/hicolor/${size}x${size}/apps/vq4-updater.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}/hicolor/${size}x${size}/apps
      COMMAND ${VQ4_RSVG_CONVERT} --format png --width ${size} --height ${size}
              --output ${png} ${VQ4_ARTWORK_ICON_SVG}
      DEPENDS ${VQ4_ARTWORK_ICON_SVG}
      COMMENT "Rendering the program icon at ${size} pixels"
      VERBATIM)
    list(APPEND icons ${size} ${png})
    list(APPEND files ${png})
  endforeach()
  add_custom_target(vq4-artwork DEPENDS ${files})
  set_property(GLOBAL PROPERTY VQ4_ARTWORK_RESOURCES "${pictures}")
  set_property(GLOBAL PROPERTY VQ4_ARTWORK_RESOURCES_2X "${pictures2x}")
  set_property(GLOBAL PROPERTY VQ4_ARTWORK_ICONS "${icons}")
endfunction()

function(vq4_artwork)
  cmake_parse_arguments(A "HIDPI" "RESOURCES;ICONS;TARGET" "" ${ARGN})
  if(NOT TARGET vq4-artwork)
    _vq4_artwork_rules()
  endif()
  if(A_RESOURCES)
    get_property(pictures GLOBAL PROPERTY VQ4_ARTWORK_RESOURCES)
    if(A_HIDPI)
      get_property(pictures2x GLOBAL PROPERTY VQ4_ARTWORK_RESOURCES_2X)
      list(APPEND pictures ${pictures2x})
    endif()
    set(${A_RESOURCES} "${pictures}" PARENT_SCOPE)
  endif()
  if(A_ICONS)
    get_property(icons GLOBAL PROPERTY VQ4_ARTWORK_ICONS)
    set(${A_ICONS} "${icons}" PARENT_SCOPE)
  endif()
  if(A_TARGET)
    add_dependencies(${A_TARGET} vq4-artwork)
  endif()
endfunction()
