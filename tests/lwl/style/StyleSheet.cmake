# The rule set and the resolved styles, with the resources of the resource
# manager's tests (lwl_add_resource_test).
lwl_add_resource_test(StyleSheet)
