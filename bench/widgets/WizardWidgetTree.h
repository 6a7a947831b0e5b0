#pragma once
// The update wizard's widget tree built from the toolkit's widgets, with the
// wizard's ids, classes, directions, attributes and texts at its first
// screen (the about panel and the busy wheel hidden), and pictures of our
// own at the sizes and frame counts the wizard's stylesheet expects.
#include "lwl/Bar.h"
#include "lwl/Label.h"
#include "lwl/MultilineLabel.h"

#include <memory>

namespace Lumo::Bench {

struct tWizardTree {
    std::shared_ptr<Lwl::Bar> root;
    std::shared_ptr<Lwl::Label> installedValue; // the label whose text changes
    int widgetCount = 0;
};

// Registers the pictures as built-in resources.
void registerWizardPictures();
tWizardTree makeWizardTree();

} // namespace Lumo::Bench
