# Device notifications watch the system's device manager through libudev.
pkg_check_modules(LIBUDEV REQUIRED IMPORTED_TARGET libudev)
target_link_libraries(lumo_gp PUBLIC PkgConfig::LIBUDEV)
