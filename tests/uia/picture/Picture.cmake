# Pictures: properties, storage and geometry, compositing, decoders, scaling.
foreach(unit PictureProperties Picture PictureCombiner PictureCombinerFunctors PictureScaler
             PngDecoder JpegDecoder TgaDecoder PngWriter)
  lumo_add_test(uia_${unit}Test SOURCES ${unit}Test.cpp
    LIBS lumo_uia_picture lumo_test_support_pictures)
endforeach()
