# A drag source of another toolkit (Tk with tkdnd, XDND version 5) for the
# drag-and-drop tests: a press and a move on its label drag a text.
package require tkdnd
wm title . "Tk drag source"
wm geometry . 200x150+900+300
label .l -text "drag me" -bg yellow
pack .l -fill both -expand 1
tkdnd::drag_source register .l {DND_Text}
bind .l <<DragInitCmd>> {list copy DND_Text "Grüße from Tk"}
bind .l <<DragEndCmd>> {puts "ended %A"; flush stdout}
update
puts ready
flush stdout
