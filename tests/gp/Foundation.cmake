foreach(unit AppIdentity Init_GP MessageBox Assertion Log Trace Clock Utf
             MemoryStorage Stream FileStorage MemoryMappedStorage Guid UserRuntimeDirectory)
  lumo_add_test(gp_${unit}Test SOURCES ${unit}Test.cpp LIBS lumo_gp)
endforeach()
lumo_add_test(gp_TimeScaleTest SOURCES TimeScaleTest.cpp LIBS lumo_gp LABELS threads
  ENVIRONMENT LUMO_TIME_SCALE=0.01)

# A resource set of its own for the resource tests, with a 5 MiB resource made
# at build time.
add_executable(lumo-make-blob make_blob.cpp)
target_compile_options(lumo-make-blob PRIVATE -fno-sanitize=all)
target_link_options(lumo-make-blob PRIVATE -fno-sanitize=all)
set(blob ${CMAKE_CURRENT_BINARY_DIR}/blob.bin)
add_custom_command(OUTPUT ${blob} COMMAND lumo-make-blob ${blob} 5242880 DEPENDS lumo-make-blob)
lumo_add_test(gp_ResourceStreamTest SOURCES ResourceStreamTest.cpp LIBS lumo_gp)
lumo_add_resources(gp_ResourceStreamTest RESOURCES
  PICTURE BG_HEADER_FU.PNG data/header.bin
  STYLESHEET FirmwareUpdaterStyles.txt data/styles.txt
  TTFd "#1" ${blob})
lumo_add_test(gp_WaitEventTest SOURCES WaitEventTest.cpp LIBS lumo_gp LABELS threads)
