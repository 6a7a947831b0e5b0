/*
 * Describes, in one line for users, where a firmware file came from and how its signature fared.
 * Each factory sets a kind and the signature path, and makerSigned also keeps the key id and
 * trusted comment. text() reports eBuiltIn, and any kind not listed, as built into this program.
 */
#include "FirmwareOrigin.h"

#include "MinisignVerifier.h"
#include "gp/Utf.h"

namespace Lumo {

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
    // The signature path is escaped for control characters before it goes into any of the
    // messages.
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
        // The note about the unchecked signature is added only when a signature was present.
        return "cannot be checked: this build has no maker keys" +
               (m_signaturePresent ? "; the signature " + signature + " beside it is not checked"
                                   : std::string());
    }
    return "built into this program";
}

} // namespace Lumo
