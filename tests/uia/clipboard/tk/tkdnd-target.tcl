# A drop target of another toolkit (Tk with tkdnd, XDND version 5) for the
# drag-and-drop tests: prints each drop and takes it as a copy.
package require tkdnd
wm title . "Tk drop target"
wm geometry . 200x150+900+0
label .l -text "drop here" -bg white
pack .l -fill both -expand 1
tkdnd::drop_target register .l {DND_Text DND_Files}
bind .l <<DropPosition>> {return copy}
bind .l <<Drop:DND_Text>> {puts "text:%D"; flush stdout; return copy}
bind .l <<Drop:DND_Files>> {puts "files:[join %D |]"; flush stdout; return copy}
update
puts ready
flush stdout
