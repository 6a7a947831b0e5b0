/*
 * Stores a picture's stylesheet properties, reads and writes them in a fixed stream layout, and
 * compares them field by field. Each public setter assigns its field and then calls
 * onPropertiesChanged once. readFrom fills every field first and notifies only at the end, and
 * writeTo mirrors its field order exactly.
 */
#include "uia/picture/PictureProperties.h"

#include "gp/Stream.h"

namespace Lumo::UIA {

void PictureProperties::setHasTransparency(bool value) {
    // Stored as 0 or 1 so that writeTo emits a canonical byte and operator== compares set values
    // consistently.
    m_hasTransparency = value ? 1 : 0;
    onPropertiesChanged();
}

void PictureProperties::setFramesSideBySide(bool value) {
    // Maps the bool onto the two named layouts, whereas setFrameLayout stores any integer
    // unchecked.
    m_frameLayout = value ? eFramesSideBySide : eFramesStacked;
    onPropertiesChanged();
}

void PictureProperties::setFrameLayout(std::int32_t layout) {
    m_frameLayout = layout;
    onPropertiesChanged();
}

void PictureProperties::setFrameCount(std::int32_t count) {
    m_frameCount = count;
    onPropertiesChanged();
}

void PictureProperties::setMarginFlag(std::int32_t flag, bool on) {
    // Sets or clears only the given bits. Example: flags 3 with eTopBottomMargins (1) turned off
    // becomes 2.
    m_marginFlags = on ? (m_marginFlags | flag) : (m_marginFlags & ~flag);
    onPropertiesChanged();
}

void PictureProperties::setTopBottomMargins(bool on) {
    // Notification happens inside setMarginFlag, so each of these calls notifies once.
    setMarginFlag(eTopBottomMargins, on);
}

void PictureProperties::setLeftRightMargins(bool on) {
    setMarginFlag(eLeftRightMargins, on);
}

void PictureProperties::setTopMargin(std::int32_t value) {
    m_topMargin = value;
    onPropertiesChanged();
}

void PictureProperties::setBottomMargin(std::int32_t value) {
    m_bottomMargin = value;
    onPropertiesChanged();
}

void PictureProperties::setLeftMargin(std::int32_t value) {
    m_leftMargin = value;
    onPropertiesChanged();
}

void PictureProperties::setRightMargin(std::int32_t value) {
    m_rightMargin = value;
    onPropertiesChanged();
}

void PictureProperties::readFrom(GP::Stream& stream) {
    // The version is read and discarded, so any value is accepted.
    stream.read32(); // version
    // The raw byte is kept, so a stored 2 reads as transparent but compares unequal to a value set
    // through setHasTransparency(true).
    m_hasTransparency = stream.read8();
    // The order must match writeTo; each 32-bit value is reinterpreted as signed.
    std::int32_t* fields[] = {&m_frameLayout,  &m_frameCount, &m_marginFlags, &m_topMargin,
                              &m_bottomMargin, &m_leftMargin, &m_rightMargin};
    for (std::int32_t* field : fields)
        *field = static_cast<std::int32_t>(stream.read32());
    // A single notification after all fields are read, rather than one per field.
    onPropertiesChanged();
}

void PictureProperties::writeTo(GP::Stream& stream) const {
    stream.write32(kStreamVersion);
    stream.write8(m_hasTransparency);
    const std::int32_t fields[] = {m_frameLayout,  m_frameCount, m_marginFlags, m_topMargin,
                                   m_bottomMargin, m_leftMargin, m_rightMargin};
    for (std::int32_t field : fields)
        stream.write32(static_cast<std::uint32_t>(field));
}

// Compares the stored fields only; state held by subclasses is not compared.
bool PictureProperties::operator==(const PictureProperties& o) const {
    return m_hasTransparency == o.m_hasTransparency && m_frameLayout == o.m_frameLayout &&
           m_frameCount == o.m_frameCount && m_marginFlags == o.m_marginFlags &&
           m_topMargin == o.m_topMargin && m_bottomMargin == o.m_bottomMargin &&
           m_leftMargin == o.m_leftMargin && m_rightMargin == o.m_rightMargin;
}

} // namespace Lumo::UIA
