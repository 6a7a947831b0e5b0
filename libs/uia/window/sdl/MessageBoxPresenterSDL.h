#pragma once
// The desktop's message boxes: an SDL message box with the request's buttons
// in order, its default button on Return and Cancel on Escape, and its icon.
// Without a display, or when SDL cannot show the box, the text goes to stderr
// and the default button is chosen. Init_UIA installs it as the
// foundation's platform presenter.
#include "gp/MessageBox.h"

namespace Lumo::UIA::DETAIL {

int presentMessageBoxSDL(const GP::MessageBox::tRequest& request);

} // namespace Lumo::UIA::DETAIL
