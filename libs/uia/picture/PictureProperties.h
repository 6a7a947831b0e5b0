#pragma once
// What the stylesheet says about a picture: whether it has transparent
// pixels, how its animation frames are laid out, and the fixed margins of
// nine-slice drawing. Every setter stores its value and then calls
// onPropertiesChanged, so a subclass can keep derived data up to date.
#include <cstdint>

namespace Lumo::GP {
class Stream;
}

namespace Lumo::UIA {

class PictureProperties {
public:
    enum eFrameLayout : std::int32_t { eFramesStacked = 1, eFramesSideBySide = 2 };
    enum eMarginFlags : std::int32_t { eTopBottomMargins = 1, eLeftRightMargins = 2 };
    static constexpr std::uint32_t kStreamVersion = 1;

    PictureProperties() = default;
    PictureProperties(const PictureProperties&) = default;
    PictureProperties& operator=(const PictureProperties&) = default;
    virtual ~PictureProperties() = default;

    virtual void setHasTransparency(bool value);
    // false: frames stacked top to bottom; true: frames side by side.
    virtual void setFramesSideBySide(bool value);
    virtual void setFrameLayout(std::int32_t layout);
    virtual void setFrameCount(std::int32_t count);
    virtual void setTopBottomMargins(bool on);
    virtual void setLeftRightMargins(bool on);
    virtual void setTopMargin(std::int32_t value);
    virtual void setBottomMargin(std::int32_t value);
    virtual void setLeftMargin(std::int32_t value);
    virtual void setRightMargin(std::int32_t value);
    // The stream form: version, transparency byte, then the seven 32-bit
    // fields in the stream's byte order. Reading skips the version.
    virtual void readFrom(GP::Stream& stream);
    virtual void writeTo(GP::Stream& stream) const;
    virtual void onPropertiesChanged() {}

    bool hasTransparency() const { return m_hasTransparency != 0; }
    std::int32_t frameLayout() const { return m_frameLayout; }
    std::int32_t frameCount() const { return m_frameCount; }
    // The frame count with 0 read as 1.
    std::int32_t effectiveFrameCount() const { return m_frameCount > 1 ? m_frameCount : 1; }
    std::int32_t marginFlags() const { return m_marginFlags; }
    std::int32_t topMargin() const { return m_topMargin; }
    std::int32_t bottomMargin() const { return m_bottomMargin; }
    std::int32_t leftMargin() const { return m_leftMargin; }
    std::int32_t rightMargin() const { return m_rightMargin; }

    bool operator==(const PictureProperties& other) const;

private:
    void setMarginFlag(std::int32_t flag, bool on);

    std::uint8_t m_hasTransparency = 0;
    std::int32_t m_frameLayout = eFramesStacked;
    std::int32_t m_frameCount = 0;
    std::int32_t m_marginFlags = 0;
    std::int32_t m_topMargin = 0;
    std::int32_t m_bottomMargin = 0;
    std::int32_t m_leftMargin = 0;
    std::int32_t m_rightMargin = 0;
};

} // namespace Lumo::UIA
