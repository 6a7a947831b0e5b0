# The wizard's pictures and the program icon, rendered from their SVG
# sources (cmake/VQ4Artwork.cmake) and linked the way the program links
# them, at both scales the toolkit asks for.
include(${PROJECT_SOURCE_DIR}/cmake/VQ4Artwork.cmake)
lumo_add_test(app_ArtworkTest SOURCES ArtworkTest.cpp LIBS lumo_uia)
if(TARGET app_ArtworkTest)
  vq4_artwork(RESOURCES artwork HIDPI ICONS icons TARGET app_ArtworkTest)
  lumo_add_resources(app_ArtworkTest RESOURCES ${artwork})
  target_compile_definitions(app_ArtworkTest PRIVATE
    VQ4_WIZARD_STYLESHEET="${PROJECT_SOURCE_DIR}/app/resources/FirmwareUpdaterStyles.txt"
    VQ4_ICON_THEME_DIR="${CMAKE_BINARY_DIR}/artwork/hicolor")
endif()

# A contact sheet for reviewing the artwork by eye: every frame of every
# picture enlarged, at display scale 1 with the @2x picture beside it, and
# the icon at each size. Written to <build>/artwork/contact-sheet.png; not a
# test. The wizard's screens are the real program's: scripts/screenshots.sh.
if(NOT LUMO_SANITIZE STREQUAL "thread")
  add_executable(vq4-artwork-sheet ArtworkContactSheet.cpp)
  target_link_libraries(vq4-artwork-sheet PRIVATE lumo_uia)
  vq4_artwork(RESOURCES artwork HIDPI ICONS icons TARGET vq4-artwork-sheet)
  lumo_add_builtin_fonts(vq4-artwork-sheet RESOURCES ${artwork})
  set(_sheet ${CMAKE_BINARY_DIR}/artwork/contact-sheet.png)
  set(_icon_files "")
  list(LENGTH icons _n)
  math(EXPR _last "${_n} - 1")
  foreach(_i RANGE 1 ${_last} 2)
    list(GET icons ${_i} _png)
    list(APPEND _icon_files ${_png})
  endforeach()
  add_custom_command(OUTPUT ${_sheet}
    COMMAND vq4-artwork-sheet ${_sheet} ${icons}
    DEPENDS vq4-artwork-sheet ${_icon_files}
    COMMENT "Drawing the artwork contact sheet"
    VERBATIM)
  add_custom_target(vq4-artwork-contact-sheet ALL DEPENDS ${_sheet})
endif()
