#pragma once
// The drag protocol's client messages (XDND) and their five 32-bit values,
// for both sides of a drag. The first value is always the sender's window:
// the source's in enter, position, leave and drop, the target's in status
// and finished. Fields a peer's version does not carry are left zero when
// encoding and take the protocol's default when decoding (XdndActionCopy
// for an action older peers cannot name).
#include <array>
#include <cstdint>
#include <vector>

namespace Lumo::UIA::DETAIL {

struct X11Atoms;

class XdndMessages {
public:
    using Values = std::array<long, 5>;

    enum class eKind { eNone, eEnter, ePosition, eStatus, eLeave, eDrop, eFinished };

    // Enter: the source's protocol version (high byte) and its first three
    // types; with more, the whole list is in the source's XdndTypeList.
    struct tEnter {
        unsigned long source = 0;
        unsigned long version = 0;
        bool moreTypes = false;
        std::array<unsigned long, 3> types{};
        // The first three types of the list, and whether there are more.
        static tEnter offering(unsigned long source, unsigned long version,
                               const std::vector<unsigned long>& types);
        // The types the message itself names (None left out).
        std::vector<unsigned long> listedTypes() const;
        bool operator==(const tEnter&) const = default;
    };
    // Position: the pointer on the root window, packed as x << 16 | y, the
    // time for the selection and the action the source asks for.
    struct tPosition {
        unsigned long source = 0;
        int rootX = 0;
        int rootY = 0;
        unsigned long time = 0;
        unsigned long action = 0;
        bool operator==(const tPosition&) const = default;
    };
    // Status: whether the target accepts, whether it wants positions
    // everywhere (no rectangle to skip; the program never names one) and
    // the action it would perform.
    struct tStatus {
        unsigned long target = 0;
        bool accepted = false;
        bool wantsPositions = false;
        unsigned long action = 0;
        bool operator==(const tStatus&) const = default;
    };
    struct tLeave {
        unsigned long source = 0;
        bool operator==(const tLeave&) const = default;
    };
    // Drop: the time for the selection.
    struct tDrop {
        unsigned long source = 0;
        unsigned long time = 0;
        bool operator==(const tDrop&) const = default;
    };
    // Finished: whether the drop was performed, and its action (version 5).
    struct tFinished {
        unsigned long target = 0;
        bool performed = false;
        unsigned long action = 0;
        bool operator==(const tFinished&) const = default;
    };

    // The values as a client message carries them (XClientMessageEvent's
    // data.l).
    static Values valuesOf(const long (&data)[5]);
    // The message's kind by its type (an atom), and the type of a kind.
    static eKind kindOf(unsigned long type, const X11Atoms& atoms);
    static unsigned long typeOf(eKind kind, const X11Atoms& atoms);

    // The values of a message to (or from) a peer of the given version.
    static Values encode(const tEnter& message);
    static Values encode(const tPosition& message, unsigned long version);
    static Values encode(const tStatus& message, unsigned long version);
    static Values encode(const tLeave& message);
    static Values encode(const tDrop& message);
    static Values encode(const tFinished& message, unsigned long version);

    static tEnter decodeEnter(const Values& values);
    static tPosition decodePosition(const Values& values, unsigned long version,
                                    const X11Atoms& atoms);
    static tStatus decodeStatus(const Values& values, unsigned long version, const X11Atoms& atoms);
    static tLeave decodeLeave(const Values& values);
    static tDrop decodeDrop(const Values& values);
    static tFinished decodeFinished(const Values& values, unsigned long version);
};

} // namespace Lumo::UIA::DETAIL
