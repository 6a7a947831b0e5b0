# The program's half of the house (app/) is one folder per concern, each a
# library: firmware/, update/, drivers/, wizard/ and cli/. Their headers are
# included with the folder's name ("update/VQ4UpdaterUpgradeLogic.h"), as in
# libs/, and a folder's headers are visible only to the targets that link
# its library: each library exports an include root of its own, a folder in
# the build tree that holds one link, named after the concern, to the
# concern's source folder. So the command-line updater, which does not link
# the wizard, cannot include a wizard header: the compiler does not find it.

# vq4_app_include_root(<folder> <out>): the include root of app/<folder>.
function(vq4_app_include_root folder out)
  set(root ${PROJECT_BINARY_DIR}/app-include/${folder})
  if(NOT IS_SYMLINK ${root}/${folder})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/app/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# vq4_app_library(<target> <folder> <sources...>): the static library of
# app/<folder>, exporting that folder's include root.
function(vq4_app_library target folder)
  add_library(${target} STATIC ${ARGN})
  vq4_app_include_root(${folder} root)
  target_include_directories(${target} PUBLIC ${root})
endfunction()
