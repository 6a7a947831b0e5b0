#pragma once
// The picture that follows the pointer while the program runs a drag: a
// window above all others showing the picture, cut to its opaque pixels
// (alpha of at least 128) and transparent for the pointer, so the drag
// still finds the window under it. Needs the X server's shape extension;
// without it no picture is shown.
#include "uia/clipboard/DragDropEvents.h"

#include <memory>

namespace Lumo::UIA::DETAIL {

class X11Connection;

class DragImageX11 {
public:
    // Larger pictures are not shown.
    static constexpr int kLargestSide = 2048;

    // Null without a picture, for a picture too large, or without the
    // shape extension.
    static std::unique_ptr<DragImageX11> create(X11Connection& x, const tDragImage& image);
    ~DragImageX11();
    DragImageX11(const DragImageX11&) = delete;
    DragImageX11& operator=(const DragImageX11&) = delete;

    // Puts the picture's pointer offset at the root position (shown from
    // the first move on).
    void moveTo(int rootX, int rootY);
    unsigned long window() const { return m_window; }

private:
    DragImageX11(X11Connection& x, const tDragImage& image);
    void paint(const Picture& picture);
    void shape(const Picture& picture);

    X11Connection& m_x;
    GP::Point m_offset;
    unsigned long m_window = 0;
    unsigned long m_pixmap = 0;
    bool m_shown = false;
};

} // namespace Lumo::UIA::DETAIL
