# Rectangle regions and the element pool their nodes come from. The
# randomised comparison checks the regions against pixman, which only tests
# and benchmarks link.
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
lumo_add_test(gp_RegionTest SOURCES RegionTest.cpp LIBS lumo_gp LABELS threads)
lumo_add_test(gp_RegionRandomTest SOURCES RegionRandomTest.cpp LIBS lumo_gp PkgConfig::PIXMAN)
lumo_add_test(gp_RegularAllocatorTest SOURCES RegularAllocatorTest.cpp LIBS lumo_gp
  LABELS threads)
