# The application object and the layer's start-up run on SDL2; the program's
# version is compiled in for getFileVersion.
target_link_libraries(lumo_uia_application PRIVATE PkgConfig::SDL2)
set_property(SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/FileVersion.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS LUMO_VERSION="${PROJECT_VERSION}")
