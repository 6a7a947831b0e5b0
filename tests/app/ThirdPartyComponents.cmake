# The components each program names with --version against the libraries
# its file links (readelf, binutils).
lumo_add_test(app_ThirdPartyComponentsTest SOURCES ThirdPartyComponentsTest.cpp
  LIBS lumo_app_logic lumo_test_support_process)
if(TARGET app_ThirdPartyComponentsTest)
  target_compile_definitions(app_ThirdPartyComponentsTest PRIVATE
    VQ4_UPDATE="$<TARGET_FILE:vq4-update>" VQ4_UPDATER="$<TARGET_FILE:vq4-updater>")
  add_dependencies(app_ThirdPartyComponentsTest vq4-update vq4-updater)
endif()
