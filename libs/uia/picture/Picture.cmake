# Pictures: PNG (libpng), JPEG (libjpeg-turbo) with colour profiles (Little
# CMS 2), TGA, compositing kernels.
pkg_check_modules(PICTURE_DEPS REQUIRED IMPORTED_TARGET libpng libjpeg lcms2)
target_link_libraries(lumo_uia_picture PRIVATE PkgConfig::PICTURE_DEPS)
# The compositing formulas are exact single-precision expressions: no fused
# multiply-add contraction, so every kernel set rounds the same way.
set_source_files_properties(
  ${CMAKE_CURRENT_LIST_DIR}/PictureCombinerFunctors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PictureCombinerKernelsPlain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PictureCombinerKernelsSse2.cpp
  PROPERTIES COMPILE_OPTIONS "-ffp-contract=off")
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|i.86")
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/PictureCombinerKernelsAvx2.cpp
    PROPERTIES COMPILE_OPTIONS "-mavx2;-ffp-contract=off")
endif()
