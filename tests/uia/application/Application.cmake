# The application layer: module, loop, timers, posted calls, the window tick,
# the single-instance guard and the library start-up. Tests that start SDL's
# video use its dummy driver, so they need no display.
lumo_add_test(uia_ApplicationTest SOURCES ApplicationTest.cpp
  LIBS lumo_uia_application PkgConfig::SDL2 LABELS threads)
lumo_add_test(uia_AppModuleTest SOURCES AppModuleTest.cpp LIBS lumo_uia_application)
if(TARGET uia_AppModuleTest)
  target_compile_definitions(uia_AppModuleTest PRIVATE
    LUMO_TEST_PROJECT_VERSION="${PROJECT_VERSION}")
endif()
lumo_add_test(uia_Init_UIATest SOURCES Init_UIATest.cpp LIBS lumo_uia PkgConfig::SDL2
  ENVIRONMENT SDL_VIDEODRIVER=dummy)

add_executable(uia_guard_peer GuardPeer.cpp)
target_link_libraries(uia_guard_peer PRIVATE lumo_uia_application)
lumo_add_test(uia_SingleInstanceGuardTest SOURCES SingleInstanceGuardTest.cpp
  LIBS lumo_uia_application LABELS threads)
target_compile_definitions(uia_SingleInstanceGuardTest PRIVATE
  LUMO_GUARD_PEER="$<TARGET_FILE:uia_guard_peer>")
add_dependencies(uia_SingleInstanceGuardTest uia_guard_peer)
