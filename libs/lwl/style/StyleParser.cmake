# The stylesheet parser formats its diagnostics with fmt.
find_package(fmt REQUIRED)
target_link_libraries(lumo_lwl PUBLIC fmt::fmt)
