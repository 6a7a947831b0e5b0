// The drag protocol's client messages as five 32-bit values, and its actions
// against the drop effects; atoms are made-up numbers, no display is needed.
#include "uia/clipboard/x11/XdndMessages.h"
#include "uia/clipboard/DragDropEvents.h"
#include "uia/clipboard/x11/X11Atoms.h"
#include "uia/clipboard/x11/XdndActions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Lumo::UIA;
using DETAIL::X11Atoms;
using DETAIL::XdndActions;
using M = DETAIL::XdndMessages;

namespace {

// Only the message and action atoms are set; every other member keeps whatever X11Atoms
// default-constructs.
X11Atoms fakeAtoms() {
    X11Atoms a;
    a.xdndEnter = 301;
    a.xdndPosition = 302;
    a.xdndStatus = 303;
    a.xdndLeave = 304;
    a.xdndDrop = 305;
    a.xdndFinished = 306;
    a.xdndActionCopy = 401;
    a.xdndActionMove = 402;
    a.xdndActionLink = 403;
    a.xdndActionAsk = 404;
    a.xdndActionPrivate = 405;
    return a;
}

// kAtoms is a namespace-scope constant, so the capture-less lambdas below can use it directly.
const X11Atoms kAtoms = fakeAtoms();
// These are arbitrary window ids; they only need to fit in the 32-bit values unchanged.
constexpr unsigned long kSource = 0x3a00007, kTarget = 0x1c0000d;

// Returns a deferred check. The lambda copies the message and both functions, so a case table can
// store it and run it later; it needs operator== on Message.
template <typename Message>
std::function<bool()> roundTrip(Message m, std::function<Message(const M::Values&)> decode,
                                std::function<M::Values(const Message&)> encode) {
    return [=] { return decode(encode(m)) == m; };
}

// Each message type must come back equal after encode then decode, with the same protocol version
// passed to both sides.
TEST(XdndMessagesTest, EveryMessageSurvivesItsRoundTrip) {
    struct Case {
        std::string name;
        std::function<bool()> survives;
    };
    // The type-list case sets moreTypes with a single type and zeros after it. The far-corner case
    // uses the largest 16-bit coordinates and a 32-bit time. The version 1 case uses the copy
    // action, because version 1 sends no action and decoding yields copy.
    const Case cases[] = {
        {"enter with three types",
         roundTrip<M::tEnter>({kSource, 5, false, {11, 12, 13}}, M::decodeEnter,
                              [](const M::tEnter& m) { return M::encode(m); })},
        {"enter with a type list",
         roundTrip<M::tEnter>({kSource, 3, true, {11, 0, 0}}, M::decodeEnter,
                              [](const M::tEnter& m) { return M::encode(m); })},
        {"position at the origin",
         roundTrip<M::tPosition>(
             {kSource, 0, 0, 0, kAtoms.xdndActionMove},
             [](const M::Values& v) { return M::decodePosition(v, 5, kAtoms); },
             [](const M::tPosition& m) { return M::encode(m, 5); })},
        {"position at the far corner",
         roundTrip<M::tPosition>(
             {kSource, 65535, 65535, 0xfffffffful, kAtoms.xdndActionLink},
             [](const M::Values& v) { return M::decodePosition(v, 3, kAtoms); },
             [](const M::tPosition& m) { return M::encode(m, 3); })},
        {"position of a version 1 peer copies",
         roundTrip<M::tPosition>(
             {kSource, 1279, 3, 77, kAtoms.xdndActionCopy},
             [](const M::Values& v) { return M::decodePosition(v, 1, kAtoms); },
             [](const M::tPosition& m) { return M::encode(m, 1); })},
        {"status accepting", roundTrip<M::tStatus>(
                                 {kTarget, true, true, kAtoms.xdndActionMove},
                                 [](const M::Values& v) { return M::decodeStatus(v, 5, kAtoms); },
                                 [](const M::tStatus& m) { return M::encode(m, 5); })},
        {"status refusing", roundTrip<M::tStatus>(
                                {kTarget, false, false, 0},
                                [](const M::Values& v) { return M::decodeStatus(v, 5, kAtoms); },
                                [](const M::tStatus& m) { return M::encode(m, 5); })},
        {"leave", roundTrip<M::tLeave>({kSource}, M::decodeLeave,
                                       [](const M::tLeave& m) { return M::encode(m); })},
        {"drop", roundTrip<M::tDrop>({kSource, 123456789}, M::decodeDrop,
                                     [](const M::tDrop& m) { return M::encode(m); })},
        {"finished performed", roundTrip<M::tFinished>(
                                   {kTarget, true, kAtoms.xdndActionCopy},
                                   [](const M::Values& v) { return M::decodeFinished(v, 5); },
                                   [](const M::tFinished& m) { return M::encode(m, 5); })},
        {"finished refused",
         roundTrip<M::tFinished>(
             {kTarget, false, 0}, [](const M::Values& v) { return M::decodeFinished(v, 5); },
             [](const M::tFinished& m) { return M::encode(m, 5); })},
    };
    // Each case's name is streamed on failure to say which message broke.
    for (const Case& c : cases)
        EXPECT_TRUE(c.survives()) << c.name;
}

// offering with four types sets the more-types bit and puts only the first three into the message.
// With one type, the other slots are zero and the bit stays clear.
TEST(XdndMessagesTest, ValuesAreLaidOutAsTheProtocolSays) {
    // Version in the high byte of the second value, bit 0 for more types.
    EXPECT_EQ(M::encode(M::tEnter::offering(kSource, 5, {21, 22, 23, 24})),
              (M::Values{long(kSource), (5l << 24) | 1, 21, 22, 23}));
    EXPECT_EQ(M::encode(M::tEnter::offering(kSource, 4, {21})),
              (M::Values{long(kSource), 4l << 24, 21, 0, 0}));
    // Root coordinates packed x << 16 | y; the action from version 2 on.
    EXPECT_EQ(M::encode(M::tPosition{kSource, 1000, 200, 55, kAtoms.xdndActionMove}, 5),
              (M::Values{long(kSource), 0, (1000l << 16) | 200, 55, 402}));
    // A version 1 peer gets 0 in the action slot.
    EXPECT_EQ(M::encode(M::tPosition{kSource, 1000, 200, 55, kAtoms.xdndActionMove}, 1),
              (M::Values{long(kSource), 0, (1000l << 16) | 200, 55, 0}));
    // Bit 0 accepts, bit 1 wants positions everywhere; no rectangle.
    EXPECT_EQ(M::encode(M::tStatus{kTarget, true, true, 401}, 5),
              (M::Values{long(kTarget), 3, 0, 0, 401}));
    // Refusing while still asking for positions sets only bit 1, giving 2.
    EXPECT_EQ(M::encode(M::tStatus{kTarget, false, true, 0}, 5),
              (M::Values{long(kTarget), 2, 0, 0, 0}));
    // The drop's timestamp travels in the third value.
    EXPECT_EQ(M::encode(M::tDrop{kSource, 99}), (M::Values{long(kSource), 0, 99, 0, 0}));
    // Finished says what was done only to version 5 peers.
    EXPECT_EQ(M::encode(M::tFinished{kTarget, true, 402}, 5),
              (M::Values{long(kTarget), 1, 402, 0, 0}));
    // For version 4 both the performed bit and the action are sent as 0, even though the message
    // says true and move.
    EXPECT_EQ(M::encode(M::tFinished{kTarget, true, 402}, 4),
              (M::Values{long(kTarget), 0, 0, 0, 0}));
}

TEST(XdndMessagesTest, DecodesReadWhatPeersSend) {
    // listedTypes leaves out the zero slot: 0x101, 0 and 0x103 give two types.
    const M::tEnter enter = M::decodeEnter({long(kSource), (5l << 24) | 1, 0x101, 0, 0x103});
    EXPECT_EQ(enter.source, kSource);
    EXPECT_EQ(enter.version, 5u);
    EXPECT_TRUE(enter.moreTypes);
    EXPECT_EQ(enter.listedTypes(), (std::vector<unsigned long>{0x101, 0x103}));
    // Reserved bits beside the version are no types flag.
    EXPECT_FALSE(M::decodeEnter({long(kSource), (3l << 24) | 0x10, 0, 0, 0}).moreTypes);

    // Decoding as version 1 ignores the fifth value, 999, and returns the copy action.
    const M::tPosition old =
        M::decodePosition({long(kSource), 0, (1919l << 16) | 1079, 7, 999}, 1, kAtoms);
    EXPECT_EQ(old, (M::tPosition{kSource, 1919, 1079, 7, kAtoms.xdndActionCopy}));

    EXPECT_EQ(M::decodeStatus({long(kTarget), 1, 0, 0, 403}, 5, kAtoms),
              (M::tStatus{kTarget, true, false, 403}));
    // The same values read from a version 1 peer give copy instead of 403.
    EXPECT_EQ(M::decodeStatus({long(kTarget), 1, 0, 0, 403}, 1, kAtoms).action,
              kAtoms.xdndActionCopy);
    // Finished before version 5 carries no result, whatever its values say.
    EXPECT_EQ(M::decodeFinished({long(kTarget), 1, 402, 0, 0}, 4),
              (M::tFinished{kTarget, false, 0}));
}

TEST(XdndMessagesTest, KindsFollowTheMessageTypes) {
    using K = M::eKind;
    // typeOf and kindOf must be inverses for all six kinds.
    for (K kind : {K::eEnter, K::ePosition, K::eStatus, K::eLeave, K::eDrop, K::eFinished})
        EXPECT_EQ(M::kindOf(M::typeOf(kind, kAtoms), kAtoms), kind);
    // An atom that names no message type, here an action atom, gives eNone.
    EXPECT_EQ(M::kindOf(kAtoms.xdndActionCopy, kAtoms), K::eNone);
    // A connection whose atoms are unknown (None) takes no message for one.
    EXPECT_EQ(M::kindOf(0, X11Atoms{}), K::eNone);
}

// Private maps to copy; ask, an unknown atom and 0 all map to no effect.
TEST(XdndMessagesTest, ActionsMapToDropEffects) {
    struct Case {
        unsigned long action;
        std::uint32_t effect;
    };
    const Case cases[] = {{kAtoms.xdndActionCopy, DropEffect::kCopy},
                          {kAtoms.xdndActionPrivate, DropEffect::kCopy},
                          {kAtoms.xdndActionMove, DropEffect::kMove},
                          {kAtoms.xdndActionLink, DropEffect::kLink},
                          {kAtoms.xdndActionAsk, DropEffect::kNone},
                          {999, DropEffect::kNone},
                          {0, DropEffect::kNone}};
    for (const Case& c : cases)
        EXPECT_EQ(XdndActions::effectOf(kAtoms, c.action), c.effect) << c.action;

    // From move and link with no preference, move is chosen. A preferred action wins when its
    // effect is allowed and is ignored when it is not, so copy is chosen in the third call. No
    // allowed effect gives 0.
    EXPECT_EQ(XdndActions::actionOf(kAtoms, DropEffect::kMove | DropEffect::kLink),
              kAtoms.xdndActionMove);
    EXPECT_EQ(
        XdndActions::actionOf(kAtoms, DropEffect::kCopy | DropEffect::kLink, kAtoms.xdndActionLink),
        kAtoms.xdndActionLink);
    EXPECT_EQ(XdndActions::actionOf(kAtoms, DropEffect::kCopy, kAtoms.xdndActionLink),
              kAtoms.xdndActionCopy);
    EXPECT_EQ(XdndActions::actionOf(kAtoms, DropEffect::kNone), 0u);
    // Turning effects into actions and back must give the same set.
    EXPECT_EQ(XdndActions::effectsOf(
                  kAtoms, XdndActions::actionsOf(kAtoms, DropEffect::kMove | DropEffect::kLink)),
              DropEffect::kMove | DropEffect::kLink);
}

} // namespace
