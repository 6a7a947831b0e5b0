/*
 * Translates XDND client messages between typed structs and the five longs a 32-bit client message
 * carries, in both directions. kindOf and typeOf map between a message's type atom and eKind by
 * trying each kind against X11Atoms. The encode and decode functions pack and unpack each field.
 * The action fields depend on version 2 and the finished result on version 5: encoding leaves them
 * zero for an older peer, and decoding falls back to the copy action or to no result. All sign
 * conversions go through value and field.
 */
#include "uia/clipboard/x11/XdndMessages.h"

#include "uia/clipboard/x11/X11Atoms.h"

namespace Lumo::UIA::DETAIL {
namespace {

// The first version that names the action in position and status, and the
// first that says in finished whether and how the drop was performed.
constexpr unsigned long kActionsFrom = 2;
constexpr unsigned long kFinishedResultFrom = 5;

// Reinterprets an unsigned window, atom or time as the signed long slot of a client message; field
// converts back, so a round trip keeps the same bits.
long value(unsigned long v) {
    return static_cast<long>(v);
}

unsigned long field(long v) {
    return static_cast<unsigned long>(v);
}

} // namespace

XdndMessages::tEnter XdndMessages::tEnter::offering(unsigned long source, unsigned long version,
                                                    const std::vector<unsigned long>& types) {
    // moreTypes is set only when the list overflows the three slots: four types give moreTypes
    // true and the first three in the slots, while two types leave the third slot 0 (None).
    tEnter enter{source, version, types.size() > 3, {}};
    for (std::size_t i = 0; i < enter.types.size() && i < types.size(); ++i)
        enter.types[i] = types[i];
    return enter;
}

std::vector<unsigned long> XdndMessages::tEnter::listedTypes() const {
    std::vector<unsigned long> listed;
    // Zero slots are skipped, so an enter naming two types yields a two-element list.
    for (unsigned long type : types)
        if (type != 0)
            listed.push_back(type);
    return listed;
}

XdndMessages::Values XdndMessages::valuesOf(const long (&data)[5]) {
    return {data[0], data[1], data[2], data[3], data[4]};
}

// A zero atom never matches, so an unset atom cannot make a message of type 0 look like that kind;
// with no match the result is eNone.
XdndMessages::eKind XdndMessages::kindOf(unsigned long type, const X11Atoms& atoms) {
    for (eKind kind : {eKind::eEnter, eKind::ePosition, eKind::eStatus, eKind::eLeave, eKind::eDrop,
                       eKind::eFinished})
        if (type != 0 && type == typeOf(kind, atoms))
            return kind;
    return eKind::eNone;
}

unsigned long XdndMessages::typeOf(eKind kind, const X11Atoms& atoms) {
    switch (kind) {
    case eKind::eEnter:
        return atoms.xdndEnter;
    case eKind::ePosition:
        return atoms.xdndPosition;
    case eKind::eStatus:
        return atoms.xdndStatus;
    case eKind::eLeave:
        return atoms.xdndLeave;
    case eKind::eDrop:
        return atoms.xdndDrop;
    case eKind::eFinished:
        return atoms.xdndFinished;
    case eKind::eNone:
        break;
    }
    return 0;
}

XdndMessages::Values XdndMessages::encode(const tEnter& m) {
    // The version goes in the top byte of the second value, with the more-types flag in bit 0;
    // version 5 with more types gives 0x05000001.
    return {value(m.source), value(m.version << 24) | (m.moreTypes ? 1 : 0), value(m.types[0]),
            value(m.types[1]), value(m.types[2])};
}

XdndMessages::Values XdndMessages::encode(const tPosition& m, unsigned long version) {
    // Each coordinate is masked to 16 bits: x=300, y=200 packs as 0x012C00C8, and -1 is masked to
    // 0xFFFF.
    const long at = (long(m.rootX & 0xFFFF) << 16) | long(m.rootY & 0xFFFF);
    return {value(m.source), 0, at, value(m.time), version >= kActionsFrom ? value(m.action) : 0};
}

XdndMessages::Values XdndMessages::encode(const tStatus& m, unsigned long version) {
    // Bit 0 means accepted and bit 1 asks for positions everywhere; the rectangle values stay
    // zero.
    return {value(m.target), (m.accepted ? 1 : 0) | (m.wantsPositions ? 2 : 0), 0, 0,
            version >= kActionsFrom ? value(m.action) : 0};
}

XdndMessages::Values XdndMessages::encode(const tLeave& m) {
    return {value(m.source), 0, 0, 0, 0};
}

XdndMessages::Values XdndMessages::encode(const tDrop& m) {
    return {value(m.source), 0, value(m.time), 0, 0};
}

XdndMessages::Values XdndMessages::encode(const tFinished& m, unsigned long version) {
    // Below version 5, finished carries only the target window.
    if (version < kFinishedResultFrom)
        return {value(m.target), 0, 0, 0, 0};
    return {value(m.target), m.performed ? 1 : 0, value(m.action), 0, 0};
}

XdndMessages::tEnter XdndMessages::decodeEnter(const Values& v) {
    return {
        field(v[0]), field(v[1]) >> 24, (v[1] & 1) != 0, {field(v[2]), field(v[3]), field(v[4])}};
}

XdndMessages::tPosition XdndMessages::decodePosition(const Values& v, unsigned long version,
                                                     const X11Atoms& atoms) {
    // x comes from the high 16 bits and y from the low 16 without sign extension, so a packed
    // 0xFFFF decodes as 65535.
    return {field(v[0]), static_cast<int>((field(v[2]) >> 16) & 0xFFFF),
            static_cast<int>(field(v[2]) & 0xFFFF), field(v[3]),
            version >= kActionsFrom ? field(v[4]) : atoms.xdndActionCopy};
}

XdndMessages::tStatus XdndMessages::decodeStatus(const Values& v, unsigned long version,
                                                 const X11Atoms& atoms) {
    // A peer below version 2 names no action, so its status reads as the copy action.
    return {field(v[0]), (v[1] & 1) != 0, (v[1] & 2) != 0,
            version >= kActionsFrom ? field(v[4]) : atoms.xdndActionCopy};
}

XdndMessages::tLeave XdndMessages::decodeLeave(const Values& v) {
    return {field(v[0])};
}

XdndMessages::tDrop XdndMessages::decodeDrop(const Values& v) {
    // The drop's time is the third value.
    return {field(v[0]), field(v[2])};
}

XdndMessages::tFinished XdndMessages::decodeFinished(const Values& v, unsigned long version) {
    if (version < kFinishedResultFrom)
        return {field(v[0]), false, 0};
    return {field(v[0]), (v[1] & 1) != 0, field(v[2])};
}

} // namespace Lumo::UIA::DETAIL
