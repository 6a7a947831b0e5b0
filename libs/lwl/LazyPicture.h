#pragma once
// The picture handle a style value holds: it loads its picture for a drawing
// scale on first use and keeps one picture per scale, so repainting never
// decodes again. Without a picture made for a scale itself, it scales its
// scale-1 picture (bilinear).
#include "uia/picture/Picture.h"

#include <functional>
#include <map>
#include <memory>

namespace Lumo::Lwl {

class LazyPicture {
public:
    // Makes the picture for a scale, or gives none.
    using tLoader = std::function<std::shared_ptr<UIA::Picture>(float scale)>;

    explicit LazyPicture(tLoader loader = {}) : m_loader(std::move(loader)) {}
    LazyPicture(const LazyPicture&) = delete;
    LazyPicture& operator=(const LazyPicture&) = delete;

    // The picture for the scale, or null when there is none. A scale that is
    // not a positive finite number gives none.
    std::shared_ptr<UIA::Picture> get(float scale);
    // Keeps a picture for a scale, as if the loader had made it.
    void set(float scale, std::shared_ptr<UIA::Picture> picture);

    bool hasLoader() const { return bool(m_loader); }
    // How many scales hold a picture.
    std::size_t size() const { return m_pictures.size(); }

private:
    std::shared_ptr<UIA::Picture> scaleOne();

    tLoader m_loader;
    std::map<float, std::shared_ptr<UIA::Picture>> m_pictures;
};

} // namespace Lumo::Lwl
