#pragma once
// The update wizard's widget tree as the stylesheet sees it: ids, type
// names, style classes, orientations and the attributes the wizard sets at
// start (the device picture's "product"). Used by the wizard style tests and
// the style benchmark.
#include "support/StyleTestWidget.h"

#include <memory>

namespace Lumo::Lwl::Testing {

std::unique_ptr<StyleTestWidget> makeWizardStyleTree();

} // namespace Lumo::Lwl::Testing
