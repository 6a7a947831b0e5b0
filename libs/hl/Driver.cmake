find_package(ZLIB REQUIRED)
target_link_libraries(lumo_hl PUBLIC ZLIB::ZLIB)
