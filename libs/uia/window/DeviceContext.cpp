/*
 * Copies a rectangle of 32-bit pixels from one picture to the same place in another; this is the
 * copy drawPicture uses.
 */
#include "uia/window/DeviceContext.h"

#include "uia/picture/Picture.h"

#include <algorithm>
#include <cstring>

namespace Lumo::UIA {

void DeviceContext::copyPixels(Picture& target, const Picture& source, GP::Rect rect) {
    // Example: a rect of {0, 0, 0, 0} becomes the whole source, which is then cut to the smaller
    // of the two pictures.
    if (rect.right == 0 || rect.bottom == 0)
        rect = {0, 0, source.width(), source.height()};
    rect = rect.intersection({0, 0, std::min(source.width(), target.width()),
                              std::min(source.height(), target.height())});
    // Copying a picture onto itself would change nothing, so that case is skipped.
    if (rect.isEmpty() || &target == &source)
        return;
    const std::size_t bytes = std::size_t(rect.right - rect.left) * 4;
    for (std::int32_t y = rect.top; y < rect.bottom; ++y)
        std::memcpy(target.row(y) + rect.left, source.row(y) + rect.left, bytes);
}

} // namespace Lumo::UIA
