# The application layer runs on SDL2; the program's version is compiled in
# for getFileVersion.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
target_link_libraries(lumo_uia PUBLIC PkgConfig::SDL2)
set_property(SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/FileVersion.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS LUMO_VERSION="${PROJECT_VERSION}")
