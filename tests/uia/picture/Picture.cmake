# Pictures: properties, storage and geometry, compositing, decoders, scaling.
set(PICTURE_TEST_SUPPORT ${UIA_TEST_SUPPORT}/PictureTestSupport.cpp)
foreach(unit PictureProperties Picture PictureCombiner PictureCombinerFunctors PictureScaler
             PngDecoder JpegDecoder TgaDecoder PngWriter)
  lumo_add_test(uia_${unit}Test SOURCES ${unit}Test.cpp ${PICTURE_TEST_SUPPORT}
    LIBS lumo_uia_picture)
endforeach()
