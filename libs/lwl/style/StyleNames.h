#pragma once
// The names the toolkit asks the rule set for, interned once for the life of
// the process: every style property of the toolkit, the seven widget states
// in their fixed order, the attribute accessors, and the further property,
// attribute and value names the toolkit's stylesheets may use.
#include "lwl/style/InternedName.h"

#include <array>

namespace Lumo::Lwl {

class StyleNames {
public:
    // The process's names, made on first use (thread-safe).
    static const StyleNames& get();

    static constexpr int kStateCount = 7;
    // Positions in the state table (and bits of IStyledWidget::styleStates).
    enum eState : int {
        eEnabled = 0,
        eSelected = 1,
        eDown = 2,
        eOver = 3,
        eFocus = 4,
        eInput = 5,
        eDormant = 6,
    };
    // "enabled", "selected", "down", "over", "focus", "input", "dormant".
    std::array<InternedName, kStateCount> states;
    // The state's position, or -1 for a name that is not in the table.
    int stateIndex(InternedName name) const;

    // Colour slots by number: background 0, selection background 1,
    // foreground 2, selection foreground 3, dye 4, background border 5,
    // foreground border 6; each with its "-palette" number.
    static constexpr int kColorSlotCount = 7;
    std::array<InternedName, kColorSlotCount> colorSlots;
    std::array<InternedName, kColorSlotCount> colorPalettes;

    // Sizes, positions and margins.
    InternedName width{"width"}, height{"height"};
    InternedName minWidth{"min-width"}, maxWidth{"max-width"};
    InternedName minHeight{"min-height"}, maxHeight{"max-height"};
    InternedName x{"x"}, y{"y"}, zIndex{"z-index"};
    InternedName margin{"margin"}, marginLeft{"margin-left"}, marginRight{"margin-right"};
    InternedName marginTop{"margin-top"}, marginBottom{"margin-bottom"};
    InternedName outerMargin{"outer-margin"}, outerMarginLeft{"outer-margin-left"};
    InternedName outerMarginRight{"outer-margin-right"}, outerMarginTop{"outer-margin-top"};
    InternedName outerMarginBottom{"outer-margin-bottom"};
    InternedName spacing{"spacing"}, drawForeground{"draw_foreground"};

    // Pictures and their descriptions.
    InternedName picture{"picture"}, animationIndex{"animation-index"};
    InternedName pictureIncludesMargin{"picture-includes-margin"};
    InternedName pictureDisplacement{"picture-displacement"};
    InternedName dyeMaskPicture{"dye-mask-picture"};
    InternedName dyeMaskAnimationIndex{"dye-mask-animation-index"};
    InternedName image{"image"}, animations{"animations"}, fixed{"fixed"};
    InternedName fixedTop{"fixed-top"}, fixedBottom{"fixed-bottom"};
    InternedName fixedLeft{"fixed-left"}, fixedRight{"fixed-right"};
    InternedName dyeMask{"dye-mask"}, dyeMaskAnimations{"dye-mask-animations"};
    InternedName relativeLeft{"relative-left"}, relativeTop{"relative-top"};

    // Text.
    InternedName font{"font"}, horizontalAlignment{"horizontal-alignment"};
    InternedName verticalAlignment{"vertical-alignment"};
    InternedName textDisplacement{"text-displacement"}, lineSpacing{"line-spacing"};
    InternedName foregroundRelativeLeft{"foreground-relative-left"};
    InternedName foregroundRelativeTop{"foreground-relative-top"};
    InternedName fontName{"font-name"}, fontFamily{"font-family"}, fontSize{"font-size"};
    InternedName fontStyle{"font-style"}, fontResid{"font-resid"}, fontHinting{"font-hinting"};

    // Attribute accessors: answers for names a widget does not hold itself.
    InternedName getClass{"getClass"}, getStyle{"getStyle"}, getId{"getId"};
    InternedName isHorizontal{"isHorizontal"};

private:
    StyleNames();
};

} // namespace Lumo::Lwl
