# lumo_add_builtin_fonts(<target> [RESOURCES <type> <name> <file> ...])
#
# Links the program's two built-in fonts into <target> as TTFd resources,
# together with any further resources given (lumo_add_resources takes one
# resource set per target):
#   RALDO.TTF  the semibold sans the stylesheet names ("raldo.ttf")
#   #1         the regular sans of texts without a font name
# Both come from the Debian package fonts-open-sans (Apache License 2.0),
# installed by scripts/setup.sh.
set(LUMO_FONT_DIR /usr/share/fonts/truetype/open-sans CACHE PATH
    "Folder holding OpenSans-Semibold.ttf and OpenSans-Regular.ttf")

function(lumo_add_builtin_fonts target)
  if(NOT TARGET ${target})
    return()
  endif()
  cmake_parse_arguments(F "" "" "RESOURCES" ${ARGN})
  foreach(file OpenSans-Semibold.ttf OpenSans-Regular.ttf)
    if(NOT EXISTS ${LUMO_FONT_DIR}/${file})
      message(FATAL_ERROR "Built-in font ${LUMO_FONT_DIR}/${file} is missing: "
                          "install the Debian package fonts-open-sans (scripts/setup.sh)")
    endif()
  endforeach()
  lumo_add_resources(${target} RESOURCES
    TTFd RALDO.TTF ${LUMO_FONT_DIR}/OpenSans-Semibold.ttf
    TTFd "#1" ${LUMO_FONT_DIR}/OpenSans-Regular.ttf
    ${F_RESOURCES})
endfunction()
