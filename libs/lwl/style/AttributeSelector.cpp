/*
 * Checks one comparison of an attribute selector against a widget's text or flag value.
 */
#include "lwl/style/AttributeSelector.h"

namespace Lumo::Lwl {

bool AttributeSelector::holds(std::string_view value, eRule rule, std::string_view text) {
    switch (rule) {
    case eEquals:
        return value == text;
    case eBeginsWith:
        return value.starts_with(text);
    case eEndsWith:
        return value.ends_with(text);
    case eContains:
        return value.find(text) != std::string_view::npos;
    case eNotEquals:
        return value != text;
    }
    return false;
}

bool AttributeSelector::holds(bool value, std::string_view text) {
    // Any text but "true" or "yes", such as "1" or "false", counts as false, so a false flag
    // matches it.
    const bool truth = text == "true" || text == "yes";
    return truth == value;
}

} // namespace Lumo::Lwl
