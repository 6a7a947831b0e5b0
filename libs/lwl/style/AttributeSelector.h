#pragma once
// Comparisons of a widget attribute with the text of an attribute selector.
#include <string>
#include <string_view>
#include <variant>

namespace Lumo::Lwl {

class AttributeSelector {
public:
    // The comparisons a stylesheet can write; 0 and 1 are left to the rule set.
    enum eRule : int {
        eEquals = 2,     // "="
        eBeginsWith = 3, // "^="
        eEndsWith = 4,   // "$="
        eContains = 5,   // "*="
        eNotEquals = 6,  // "!="
    };

    // What a widget answers for an attribute name: nothing, a flag or a text.
    struct tDoesntExist {
        bool operator==(const tDoesntExist&) const = default;
    };
    using tAnswer = std::variant<tDoesntExist, bool, std::string>;

    // Whether one (rule, text) requirement holds for a text value. "!="
    // holds when the value differs; rules the language cannot write never hold.
    static bool holds(std::string_view value, eRule rule, std::string_view text);
    // A flag holds when the text's truth ("true" or "yes") equals it,
    // whatever the rule.
    static bool holds(bool value, std::string_view text);
};

} // namespace Lumo::Lwl
