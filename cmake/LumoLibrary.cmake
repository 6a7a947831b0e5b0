# lumo_add_library(<target>)
#
# Makes a static library of every .cpp below the calling folder (nothing when
# there is none yet), linked to the foundation, and includes the
# <Component>.cmake files beside the sources, in the folder or in one of its
# part folders below it, where each component adds the links it needs beyond
# the foundation. Must be called as a macro so those files run in the
# folder's own scope.
macro(lumo_add_library target)
  file(GLOB_RECURSE _lumo_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(_lumo_sources)
    add_library(${target} STATIC ${_lumo_sources})
    target_link_libraries(${target} PUBLIC lumo_gp)
    file(GLOB_RECURSE _lumo_parts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cmake)
    foreach(_lumo_part ${_lumo_parts})
      include(${_lumo_part})
    endforeach()
  endif()
endmacro()
