# The toolkit's start-up, the resource manager, its lazy pictures and the
# skin folder (the rule set and the resolved styles are tested in style/).
# The wizard's stylesheet over the wizard's own tree is tested with the
# wizard, in tests/app.
foreach(unit Init_Lwl LazyPicture ManagerContainer SkinFolder)
  lwl_add_resource_test(${unit})
endforeach()
