# vq4_man_page(<name> <section> <component>)
#
# Turns man/<name>.<section>.scd.in (scdoc, with @PROJECT_VERSION@ replaced by
# the project's version) into the roff page <binary dir>/man/<name>.<section>
# with the default target, and installs it compressed (gzip -9n: no name or
# time stamp, so one source always gives the same bytes) into
# share/man/man<section> as part of the install component (the package). The page's date is VQ4_SOURCE_DATE_EPOCH's
# (packaging/CMakeLists.txt). Every page is listed in the global property
# VQ4_MAN_PAGES as "<name>|<page>" for the packaging tests.
find_program(SCDOC_EXECUTABLE scdoc REQUIRED)
find_program(GZIP_EXECUTABLE gzip REQUIRED)

function(vq4_man_page name section component)
  set(template ${CMAKE_CURRENT_SOURCE_DIR}/man/${name}.${section}.scd.in)
  if(NOT EXISTS ${template})
    message(FATAL_ERROR "${name} is installed, but its man page ${template} is missing")
  endif()
  set(source ${CMAKE_CURRENT_BINARY_DIR}/man/${name}.${section}.scd)
  configure_file(${template} ${source} @ONLY)
  set(page ${CMAKE_CURRENT_BINARY_DIR}/man/${name}.${section})
  add_custom_command(OUTPUT ${page} ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${VQ4_SOURCE_DATE_EPOCH}
      sh -c "\"$1\" < \"$2\" > \"$3\" && \"$4\" -9n -c \"$3\" > \"$3.gz\""
      sh ${SCDOC_EXECUTABLE} ${source} ${page} ${GZIP_EXECUTABLE}
    DEPENDS ${source}
    COMMENT "Man page ${name}(${section})"
    VERBATIM)
  add_custom_target(man-${name} ALL DEPENDS ${page} ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section}
    COMPONENT ${component})
  set_property(GLOBAL APPEND PROPERTY VQ4_MAN_PAGES "${name}|${page}")
endfunction()
