# lumo_add_resources(<target> RESOURCES <type> <name> <file> [<type> <name> <file> ...])
#
# Links files into <target> as built-in resources. A name of the form "#<n>" is
# the number n; any other name is a string. Types and names are looked up
# without regard to ASCII case. The bytes are included by the assembler
# (.incbin), so large files cost no compile time.
function(lumo_add_resources target)
  if(NOT TARGET ${target})
    return()
  endif()
  cmake_parse_arguments(R "" "" "RESOURCES;DEPENDS" ${ARGN})
  list(LENGTH R_RESOURCES n)
  math(EXPR rem "${n} % 3")
  if(n EQUAL 0 OR NOT rem EQUAL 0)
    message(FATAL_ERROR "lumo_add_resources(${target}): RESOURCES needs type, name, file triples")
  endif()
  set(manifest "")
  set(files "")
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 3)
    math(EXPR j "${i} + 1")
    math(EXPR k "${i} + 2")
    list(GET R_RESOURCES ${i} type)
    list(GET R_RESOURCES ${j} name)
    list(GET R_RESOURCES ${k} file)
    cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    string(APPEND manifest "${type}\t${name}\t${file}\n")
    list(APPEND files ${file})
  endforeach()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)
  file(GENERATE OUTPUT ${out}.txt CONTENT "${manifest}")
  add_custom_command(
    OUTPUT ${out}.S ${out}.cpp
    COMMAND lumo-resgen ${out}.txt ${out}
    DEPENDS lumo-resgen ${out}.txt ${files} ${R_DEPENDS}
    COMMENT "Generating the resource table of ${target}"
    VERBATIM)
  set_source_files_properties(${out}.S PROPERTIES OBJECT_DEPENDS "${files}")
  target_sources(${target} PRIVATE ${out}.S ${out}.cpp)
endfunction()
