#pragma once
// Style property vocabulary shared by the stylesheet parser and the rule set.
namespace Lumo::Lwl {

class Property {
public:
    // What kind of value a declaration carries.
    enum eUnit : int {
        eNone = 0,    // a number without unit
        ePixels = 1,  // a number followed by "px"
        ePercent = 2, // a number followed by "%"
        eBool = 3,    // true or false
        eUrl = 4,     // url( "name" )
        eString = 5,  // a bare identifier
        eColor = 6,   // rgb( ), rgba( ) or a hexadecimal colour
        // Units of values the rule set derives from other declarations.
        eFont = 7,  // a font made from the font properties
        ePoint = 9, // an offset made from two displacement components
    };
};

} // namespace Lumo::Lwl
