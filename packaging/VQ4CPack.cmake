# The Debian packages (cpack -G DEB in the build tree; scripts/package.sh).
# Together they hold everything `cmake --install` installs, under /usr, with
# the binaries stripped and the dependencies taken from the shared libraries
# the binaries link (dpkg-shlibdeps).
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

# One package per install component.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL cli desktop)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${VQ4_PACKAGE_ARCHITECTURE})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# vq4-update: the command-line updater and the udev rule, with the
# maintainer scripts that apply the rule; it needs no display.
set(CPACK_DEBIAN_CLI_PACKAGE_NAME vq4-update)
set(CPACK_COMPONENT_CLI_DESCRIPTION "command-line firmware updater for the VELTRO Q4 USB controller
vq4-update finds one VELTRO Q4 controller on USB, shows its serial number and
the firmware revision installed on it next to the newest revision it carries,
and updates the controller over USB DFU 1.1 with the firmware image built into
the program, from a terminal, a script or a machine without a display.
A udev rule lets the user logged in at the computer update the controller
without root.")
set(CPACK_DEBIAN_CLI_PACKAGE_CONTROL_EXTRA
  ${CMAKE_CURRENT_SOURCE_DIR}/debian/postinst ${CMAKE_CURRENT_SOURCE_DIR}/debian/postrm)

# vq4-updater: the desktop updater; the rule comes with vq4-update.
set(CPACK_DEBIAN_DESKTOP_PACKAGE_NAME vq4-updater)
set(CPACK_DEBIAN_DESKTOP_PACKAGE_DEPENDS "vq4-update (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_DESKTOP_DESCRIPTION "firmware updater for the VELTRO Q4 USB controller
The VELTRO Q4 Updater finds one VELTRO Q4 controller on USB, shows its serial
number and the firmware revision installed on it next to the newest revision
it carries, and updates the controller over USB DFU 1.1 with the firmware
image built into the program. This package holds vq4-updater, the desktop
updater: a window that guides through the update. The same update from a
terminal is vq4-update, in the package of that name.")

# Where the tests and scripts/package.sh find the packages.
set(VQ4_PACKAGE_FILE
  ${CPACK_PACKAGE_DIRECTORY}/vq4-updater_${PROJECT_VERSION}_${VQ4_PACKAGE_ARCHITECTURE}.deb
  CACHE INTERNAL "The desktop updater's Debian package cpack makes")
set(VQ4_CLI_PACKAGE_FILE
  ${CPACK_PACKAGE_DIRECTORY}/vq4-update_${PROJECT_VERSION}_${VQ4_PACKAGE_ARCHITECTURE}.deb
  CACHE INTERNAL "The command-line updater's Debian package cpack makes")

include(CPack)
