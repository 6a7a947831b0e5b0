// The sentence the wizard adds to its offer of a file: one for each origin,
// the signature named by its file name only, and a trusted comment of any
// length and content brought down to what the message label holds.
#include "firmware/FirmwareOrigin.h"

#include <gtest/gtest.h>

using namespace Lumo;

TEST(FirmwareOriginTest, SaysWhereAFileComesFromInOneShortSentence) {
    const std::string longComment = "timestamp:1765650000\tfile:vq4-0.3.0.dfu\thashed and more";
    const struct {
        const char* name;
        FirmwareOrigin origin;
        std::string sentence;
    } cases[] = {
        {"built in", FirmwareOrigin(), ""},
        {"signed",
         FirmwareOrigin::makerSigned("/home/u/vq4.dfu.minisig", 0x9A3C5E0F1B2D4C6E,
                                     "VQ4 firmware 0.3.0"),
         "The file is signed by the maker (key id 9A3C5E0F1B2D4C6E, \"VQ4 firmware 0.3.0\")."},
        // 40 characters shown, a tab as a space; a cut never splits
        // a character of more than one byte.
        {"signed, long comment",
         FirmwareOrigin::makerSigned("vq4.dfu.minisig", 0x9A3C5E0F1B2D4C6E, longComment),
         "The file is signed by the maker (key id 9A3C5E0F1B2D4C6E, "
         "\"timestamp:1765650000 file:vq4-0.3.0.dfu...\")."},
        {"signed, wide characters",
         FirmwareOrigin::makerSigned("vq4.dfu.minisig", 0x9A3C5E0F1B2D4C6E,
                                     std::string(39, 'a') + "\xc3\xa9\xc3\xa9"),
         "The file is signed by the maker (key id 9A3C5E0F1B2D4C6E, \"" + std::string(39, 'a') +
             "\xc3\xa9...\")."},
        {"unsigned", FirmwareOrigin::unsignedFile("/home/u/fw/vq4\x1b.dfu.minisig"),
         "The file is not signed by the maker (no signature vq4\\x1b.dfu.minisig beside it)."},
        {"no keys", FirmwareOrigin::uncheckable("vq4.dfu.minisig", false),
         "The file's origin cannot be checked: this build has no maker keys."},
        {"no keys, signature there", FirmwareOrigin::uncheckable("vq4.dfu.minisig", true),
         "The file's origin cannot be checked: this build has no maker keys (its signature is "
         "not checked)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.origin.sentence(), c.sentence);
    }
}
