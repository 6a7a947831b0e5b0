#include "firmware/FirmwareOrigin.h"

#include "firmware/MinisignVerifier.h"
#include "gp/Utf.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>

namespace Lumo {
namespace {

// Characters of a trusted comment the wizard shows; minisign allows much
// longer ones, and the message label has room for a few lines.
constexpr std::size_t kSentenceCommentChars = 40;

// The signing tool separates the parts of its default trusted comment with
// tabs; in a sentence they read as spaces (other controls stay escaped).
std::string tabsAsSpaces(std::string text) {
    std::replace(text.begin(), text.end(), '\t', ' ');
    return text;
}

// The first count characters of UTF-8 text, "..." in place of the rest
// (after the last word kept, not after a space).
std::string shortened(const std::string& utf8, std::size_t count) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80)
            continue; // inside a character
        if (chars++ == count) {
            const std::size_t kept = utf8.find_last_not_of(' ', i - 1);
            return utf8.substr(0, kept == std::string::npos ? 0 : kept + 1) + "...";
        }
    }
    return utf8;
}

std::string fileName(const std::string& path) {
    return GP::Utf::escapeControls(std::filesystem::path(path).filename().string());
}

} // namespace

FirmwareOrigin FirmwareOrigin::makerSigned(std::string signature, std::uint64_t keyId,
                                           std::string trustedComment) {
    FirmwareOrigin origin;
    origin.m_kind = eMakerSigned;
    origin.m_signature = std::move(signature);
    origin.m_keyId = keyId;
    origin.m_trustedComment = std::move(trustedComment);
    origin.m_signaturePresent = true;
    return origin;
}

FirmwareOrigin FirmwareOrigin::unsignedFile(std::string signature) {
    FirmwareOrigin origin;
    origin.m_kind = eUnsigned;
    origin.m_signature = std::move(signature);
    return origin;
}

FirmwareOrigin FirmwareOrigin::uncheckable(std::string signature, bool signaturePresent) {
    FirmwareOrigin origin;
    origin.m_kind = eUncheckable;
    origin.m_signature = std::move(signature);
    origin.m_signaturePresent = signaturePresent;
    return origin;
}

std::string FirmwareOrigin::text() const {
    const std::string signature = GP::Utf::escapeControls(m_signature);
    switch (m_kind) {
    case eBuiltIn:
        break;
    case eMakerSigned:
        return "signed by the maker (key id " + MinisignVerifier::keyIdText(m_keyId) + ", \"" +
               GP::Utf::escapeControls(m_trustedComment) + "\")";
    case eUnsigned:
        return "not signed by the maker (no signature " + signature + " beside it)";
    case eUncheckable:
        return "cannot be checked: this build has no maker keys" +
               (m_signaturePresent ? "; the signature " + signature + " beside it is not checked"
                                   : std::string());
    }
    return "built into this program";
}

std::string FirmwareOrigin::sentence() const {
    switch (m_kind) {
    case eBuiltIn:
        break;
    case eMakerSigned:
        return "The file is signed by the maker (key id " + MinisignVerifier::keyIdText(m_keyId) +
               ", \"" +
               shortened(GP::Utf::escapeControls(tabsAsSpaces(m_trustedComment)),
                         kSentenceCommentChars) +
               "\").";
    case eUnsigned:
        return "The file is not signed by the maker (no signature " + fileName(m_signature) +
               " beside it).";
    case eUncheckable:
        return m_signaturePresent ? "The file's origin cannot be checked: this build has no maker "
                                    "keys (its signature is not checked)."
                                  : "The file's origin cannot be checked: this build has no maker "
                                    "keys.";
    }
    return {};
}

} // namespace Lumo
