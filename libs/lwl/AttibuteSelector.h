#pragma once
// Comparisons of a widget attribute with the text of an attribute selector.
namespace Lumo::Lwl {

class AttibuteSelector {
public:
    // The comparisons a stylesheet can write; 0 and 1 are left to the rule set.
    enum eRule : int {
        eEquals = 2,     // "="
        eBeginsWith = 3, // "^="
        eEndsWith = 4,   // "$="
        eContains = 5,   // "*="
        eNotEquals = 6,  // "!="
    };
};

} // namespace Lumo::Lwl
