/*
 * Shows the drag picture in its own window and moves it with the pointer. create checks the
 * picture and the shape extension. The private constructor then creates an override-redirect
 * window and paints the picture's colours into a server pixmap that serves as the window
 * background. It cuts the window to pixels with alpha of at least 128 and gives it an empty input
 * region. moveTo places the window so the picture's offset lies under the pointer and maps it on
 * the first call; the destructor destroys the window, frees the pixmap and flushes.
 */
#include "uia/clipboard/x11/DragImageX11.h"

#include "uia/clipboard/x11/X11Connection.h"
#include "uia/picture/Picture.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <bit>
#include <cstdlib>
#include <vector>

namespace Lumo::UIA::DETAIL {
namespace {

// An 8-bit channel placed in a visual's colour mask.
unsigned long channel(std::uint32_t value, unsigned long mask) {
    // A visual without this channel has a mask of 0, and the channel then adds no bits.
    if (mask == 0)
        return 0;
    // Scales the 8-bit value to the mask's width with rounding, then shifts it into place: for
    // mask 0xF800, shift is 11 and top is 31, so 255 gives (255*31+127)/255 = 31 and 128 gives 16;
    // for a mask of 0xFF0000 the value passes through unchanged.
    const int shift = std::countr_zero(mask);
    const unsigned long top = mask >> shift;
    return ((value * top + 127) / 255) << shift;
}

} // namespace

std::unique_ptr<DragImageX11> DragImageX11::create(X11Connection& x, const tDragImage& image) {
    int events = 0, errors = 0;
    // Only the extension's presence matters here; the event and error bases it reports are not
    // used.
    if (!image.picture || image.picture->width() <= 0 || image.picture->height() <= 0 ||
        image.picture->width() > kLargestSide || image.picture->height() > kLargestSide ||
        !XShapeQueryExtension(x.display(), &events, &errors))
        return nullptr;
    // The constructor is private, so the object is made with new here instead of std::make_unique.
    return std::unique_ptr<DragImageX11>(new DragImageX11(x, image));
}

DragImageX11::DragImageX11(X11Connection& x, const tDragImage& image)
    : m_x(x), m_offset(image.offset) {
    Display* d = x.display();
    const Picture& picture = *image.picture;
    XSetWindowAttributes attributes{};
    // Override-redirect keeps the window manager from placing or decorating the window; save-under
    // asks the server to keep what the window covers.
    attributes.override_redirect = True;
    attributes.save_under = True;
    // Created at the origin and unmapped; moveTo positions it and maps it.
    m_window = XCreateWindow(d, x.root(), 0, 0, unsigned(picture.width()),
                             unsigned(picture.height()), 0, CopyFromParent, InputOutput,
                             CopyFromParent, CWOverrideRedirect | CWSaveUnder, &attributes);
    // Compositing desktops know what this window is for.
    x.writeValues(m_window, x.atoms().netWmWindowType, XA_ATOM, {x.atoms().netWmWindowTypeDnd});
    paint(picture);
    shape(picture);
}

DragImageX11::~DragImageX11() {
    Display* d = m_x.display();
    XDestroyWindow(d, m_window);
    if (m_pixmap)
        XFreePixmap(d, m_pixmap);
    m_x.flush();
}

void DragImageX11::paint(const Picture& picture) {
    Display* d = m_x.display();
    const int screen = DefaultScreen(d);
    Visual* visual = DefaultVisual(d, screen);
    const int depth = DefaultDepth(d, screen);
    const unsigned width = unsigned(picture.width()), height = unsigned(picture.height());
    // The image is made without pixel data and with bytes_per_line 0, so Xlib computes the row
    // length from the 32-bit padding before the buffer is sized from it.
    XImage* image =
        XCreateImage(d, visual, unsigned(depth), ZPixmap, 0, nullptr, width, height, 32, 0);
    if (!image)
        return;
    // malloc is used because XDestroyImage releases the data with free.
    image->data = static_cast<char*>(std::malloc(std::size_t(image->bytes_per_line) * height));
    if (!image->data) {
        XDestroyImage(image);
        return;
    }
    // Only the colour bytes are painted; the alpha byte decides the window's shape instead.
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const std::uint32_t p = picture.pixel(x, y);
            XPutPixel(image, x, y,
                      channel((p >> 16) & 0xFF, visual->red_mask) |
                          channel((p >> 8) & 0xFF, visual->green_mask) |
                          channel(p & 0xFF, visual->blue_mask));
        }
    }
    // The pixmap takes the default depth, the same depth used for the image.
    m_pixmap = XCreatePixmap(d, m_window, width, height, unsigned(depth));
    GC gc = XCreateGC(d, m_pixmap, 0, nullptr);
    XPutImage(d, m_pixmap, gc, image, 0, 0, 0, 0, width, height);
    XFreeGC(d, gc);
    XDestroyImage(image); // frees the pixel data too
    // The server paints the window from the pixmap by itself.
    XSetWindowBackgroundPixmap(d, m_window, m_pixmap);
}

void DragImageX11::shape(const Picture& picture) {
    Display* d = m_x.display();
    std::vector<XRectangle> opaque;
    // Each maximal run of opaque pixels in a row becomes one rectangle one pixel high: a row with
    // alphas 0, 200, 255, 10 gives one rectangle at x 1 with width 2.
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width();) {
            if ((picture.pixel(x, y) >> 24) < 128) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < picture.width() && (picture.pixel(x, y) >> 24) >= 128)
                ++x;
            // Sides are capped at kLargestSide by create, so the coordinates fit into the shorts.
            opaque.push_back({short(start), short(y), static_cast<unsigned short>(x - start), 1});
        }
    }
    // Rows are scanned top to bottom and runs left to right without overlap, which is the YXBanded
    // order; a picture with no opaque pixel gives an empty shape.
    XShapeCombineRectangles(d, m_window, ShapeBounding, 0, 0, opaque.data(),
                            static_cast<int>(opaque.size()), ShapeSet, YXBanded);
    // No input region: the pointer is over what lies below the picture.
    XShapeCombineRectangles(d, m_window, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
}

void DragImageX11::moveTo(int rootX, int rootY) {
    Display* d = m_x.display();
    // The window's corner is the pointer minus the offset: pointer 500,300 with offset 10,20 puts
    // it at 490,280.
    XMoveWindow(d, m_window, rootX - m_offset.x, rootY - m_offset.y);
    if (!m_shown) {
        // Mapping raised puts the window above the others the first time it is shown.
        XMapRaised(d, m_window);
        m_shown = true;
    }
}

} // namespace Lumo::UIA::DETAIL
