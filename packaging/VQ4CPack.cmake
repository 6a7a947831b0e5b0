# The Debian package (cpack -G DEB in the build tree; scripts/package.sh).
# It holds everything `cmake --install` installs, under /usr, with the
# binaries stripped and the dependencies taken from the shared libraries the
# binaries link (dpkg-shlibdeps).
execute_process(COMMAND dpkg --print-architecture
  OUTPUT_VARIABLE VQ4_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT VQ4_PACKAGE_ARCHITECTURE)
  set(VQ4_PACKAGE_ARCHITECTURE amd64)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vq4-updater)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Lumo Works")
set(CPACK_PACKAGE_CONTACT ${VQ4_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${VQ4_PACKAGE_ARCHITECTURE})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "firmware updater for the VELTRO Q4 USB controller
The VELTRO Q4 Updater finds one VELTRO Q4 controller on USB, shows its serial
number and the firmware revision installed on it next to the newest revision
it carries, and updates the controller over USB DFU 1.1 with the firmware
image built into the program. It comes as two programs:
 * vq4-updater, the desktop updater: a window that guides through the update;
 * vq4-update, the same update from a terminal, for scripts and machines
   without a display.
A udev rule lets the user logged in at the computer update the controller
without root.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${CMAKE_CURRENT_SOURCE_DIR}/debian/postinst ${CMAKE_CURRENT_SOURCE_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Where the tests and scripts/package.sh find the package.
set(VQ4_PACKAGE_FILE
  ${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_NAME}_${PROJECT_VERSION}_${VQ4_PACKAGE_ARCHITECTURE}.deb
  CACHE INTERNAL "The Debian package cpack makes")

include(CPack)
