#pragma once
// A block of text on a styled background.
#include "lwl/TextPanel.h"

#include <optional>
#include <string>

namespace Lumo::Lwl {

class Label : public TextPanel<Label> {
public:
    // Text paint hook, the text, then the class.
    virtual void initialise(const std::string& text,
                            const std::optional<std::string>& styleClass = std::nullopt);
    InternedName typeName() const override;
};

} // namespace Lumo::Lwl
