#pragma once
// The floor of painting a widget tree: the same fills, pictures and texts
// that the toolkit's painting draws, read once from the laid-out tree and
// then drawn straight with the picture and font calls, each cut to its
// widget's clip rectangle, without walking the tree, asking the styles or
// cutting to a damaged region.
#include "uia/picture/Picture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Lumo::UIA {
class Font;
}
namespace Lumo::Lwl {
class Widget;
}

namespace Lumo::Bench {

class DirectDrawing {
public:
    explicit DirectDrawing(const Lwl::Widget& root);
    void draw(UIA::Picture& target) const;
    std::size_t size() const { return m_ops.size(); }

    struct tOp {
        enum eKind { eFill, eOutline, ePicture, eText } kind = eFill;
        UIA::Picture::tRect clip;
        UIA::Picture::tRect rect;
        std::uint32_t colour = 0;
        std::shared_ptr<UIA::Picture> picture;
        std::int32_t frame = 0;
        UIA::Font* font = nullptr;
        std::string text;
        std::uint32_t flags = 0;
    };

private:
    void record(const Lwl::Widget& widget);
    void recordBackground(const Lwl::Widget& widget, const UIA::Picture::tRect& clip);
    void recordText(const Lwl::Widget& widget, const UIA::Picture::tRect& clip);

    std::vector<tOp> m_ops;
};

} // namespace Lumo::Bench
