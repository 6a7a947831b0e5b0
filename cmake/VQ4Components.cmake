# The components the programs are built on and their licences: the one list
# the about panel's credits, both programs' --version and the Debian copyright
# files are made from. One entry a component, fields separated by "|":
#   name | its licence, shortly named | programs: both, or desktop for
#   vq4-updater only | starts of the names of the shared libraries the
#   program needs for it, separated by ",", or - for none | the about
#   panel's credits line (1 to 4) it stands on
# A component is in a program's list when the program links or carries it,
# and only then: tests/app/ThirdPartyComponentsTest.cpp holds each program's
# --version against the libraries its file needs.
set(VQ4_COMPONENTS
  "SDL2|zlib|desktop|libSDL2-2.0.so|1"
  "Xlib|MIT|desktop|libX11.so,libXext.so|1"
  "libusb|LGPL-2.1+|both|libusb-1.0.so|1"
  "libudev|LGPL-2.1+|both|libudev.so|1"
  "FreeType|FTL|desktop|libfreetype.so|2"
  "libpng|libpng|desktop|libpng16.so|2"
  "zlib|zlib|both|libz.so|2"
  "lcms2|MIT|desktop|liblcms2.so|2"
  "libjpeg-turbo|IJG, BSD-3|desktop|libjpeg.so|3"
  "fmt|MIT|desktop|libfmt.so|3"
  "Boost|BSL-1.0|both|libboost_|3"
  "libsodium|ISC|both|libsodium.so|4"
  "Open Sans fonts|Apache-2.0|desktop|-|4")

# vq4_components_source(<variable>): writes the list as rows of a C++ table
# (VQ4Components.inc) into the current binary folder and sets the variable
# to its path.
function(vq4_components_source out)
  set(rows "")
  foreach(entry ${VQ4_COMPONENTS})
    string(REPLACE "|" ";" f "${entry}")
    list(LENGTH f n)
    if(NOT n EQUAL 5)
      message(FATAL_ERROR "VQ4_COMPONENTS: \"${entry}\" does not have five fields")
    endif()
    list(GET f 0 name)
    list(GET f 1 licence)
    list(GET f 2 programs)
    list(GET f 3 library)
    list(GET f 4 line)
    if(library STREQUAL "-")
      set(library "")
    endif()
    if(programs STREQUAL "both")
      set(desktop_only false)
    elseif(programs STREQUAL "desktop")
      set(desktop_only true)
    else()
      message(FATAL_ERROR "VQ4_COMPONENTS: \"${programs}\" is neither both nor desktop")
    endif()
    string(APPEND rows "    {\"${name}\", \"${licence}\", ${desktop_only}, \"${library}\", ${line}},\n")
  endforeach()
  set(file ${CMAKE_CURRENT_BINARY_DIR}/VQ4Components.inc)
  file(CONFIGURE OUTPUT ${file} CONTENT "// Made by cmake/VQ4Components.cmake from VQ4_COMPONENTS.\n${rows}")
  set(${out} ${file} PARENT_SCOPE)
endfunction()

# vq4_components_credits(<variable> <cli|desktop>): the credits ("SDL2
# (zlib)") of what vq4-update (cli) or vq4-updater (desktop) is built on, in
# the list's order, as the program's --version prints them.
function(vq4_components_credits out program)
  set(credits "")
  foreach(entry ${VQ4_COMPONENTS})
    string(REPLACE "|" ";" f "${entry}")
    list(GET f 0 name)
    list(GET f 1 licence)
    list(GET f 2 programs)
    if(programs STREQUAL "both" OR program STREQUAL "desktop")
      list(APPEND credits "${name} (${licence})")
    endif()
  endforeach()
  set(${out} "${credits}" PARENT_SCOPE)
endfunction()
