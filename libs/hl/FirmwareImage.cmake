# The firmware image checks compute the CRC-32 of an image with zlib.
find_package(ZLIB REQUIRED)
target_link_libraries(lumo_hl PUBLIC ZLIB::ZLIB)
