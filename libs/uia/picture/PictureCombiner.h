#pragma once
// Draws pictures into a target picture with one compositing operator:
// PictureCombiner<PictureCombinerFunctors::CopySource> and its siblings bind
// the target and the operator's datum (the dye colour of DyeUsingAlphaMask).
//
// Drawing positions are offset by the target's drawing origin and the source
// picture's own origin; the destination is cut to the target, to its clip
// rectangle when clipping is on, and to the optional clip rectangle (given in
// drawing coordinates, offset by the target's origin). The source position
// moves by whatever is cut away at the left and top.
#include "uia/picture/Picture.h"
#include "uia/picture/PictureCombinerFunctors.h"

namespace Lumo::UIA {

class PictureCombinerBase {
public:
    virtual ~PictureCombinerBase() = default;

    Picture& target() const { return m_target; }
    std::uint32_t datum() const { return m_datum; }

    // The frame (clamped to the frames there are) with its top-left corner at
    // the position.
    void drawPicture(Picture::tPoint position, const Picture& source, std::int32_t frame,
                     const Picture::tRect* clip = nullptr) const;
    // Nine-slice drawing of the frame into the rectangle: corners 1:1, edges
    // and centre tiled from their top-left corners, parts that the frame's
    // part mask marks empty skipped. A picture without margins is drawn
    // unscaled at the rectangle's top-left corner.
    void drawPictureInRect(const Picture::tRect& rect, const Picture& source, std::int32_t frame,
                           const Picture::tRect* clip = nullptr) const;

protected:
    PictureCombinerBase(Picture& target, std::uint32_t datum,
                        PictureCombinerFunctors::tRowFunction row, bool copiesOpaqueSource)
        : m_target(target), m_datum(datum), m_row(row), m_copiesOpaqueSource(copiesOpaqueSource) {}

private:
    Picture::tPoint offsetFor(const Picture& source) const;
    Picture::tRect areaFor(const Picture::tRect* clip) const;
    // Fills the destination part (cut to the area) with copies of the source
    // part, the first copy's top-left pixel at the part's top-left corner.
    void tile(const Picture::tRect& part, const Picture& source, const Picture::tRect& sourcePart,
              const Picture::tRect& area) const;

    Picture& m_target;
    std::uint32_t m_datum;
    PictureCombinerFunctors::tRowFunction m_row;
    bool m_copiesOpaqueSource;
};

template <typename Functor> class PictureCombiner : public PictureCombinerBase {
public:
    explicit PictureCombiner(Picture& target, std::uint32_t datum = 0)
        : PictureCombinerBase(target, datum, Functor::row(), Functor::kCopiesOpaqueSource) {}
};

} // namespace Lumo::UIA
