# The resource manager and the rule set make pictures and fonts of the
# platform user-interface layer.
target_link_libraries(lumo_lwl PUBLIC lumo_uia)
