#pragma once
// Where a firmware image comes from, as far as the maker's signature tells:
// built into the program; a file signed by the maker (a detached minisign
// signature FILE.minisig beside it, verified over the file's bytes against
// the maker's public keys the program was built with, MakerPublicKeys); a
// file the maker did not sign; or a file whose origin cannot be checked
// because the program was built without the maker's keys. A file whose
// signature is there but does not verify has no origin: it is refused when
// it is read (FirmwareFile).
//
// In a build with the maker's keys, a file the maker did not sign goes to
// no real controller unless the user allows it (VQ4UpdaterUpgradeLogic).
// A build without keys cannot tell a signed file from another and writes
// any file that passed its checks.
#include <cstdint>
#include <string>

namespace Lumo {

class FirmwareOrigin {
public:
    enum eKind { eBuiltIn, eMakerSigned, eUnsigned, eUncheckable };

    // Built into the program.
    FirmwareOrigin() = default;
    // signature: the path of the signature file (FILE.minisig).
    static FirmwareOrigin makerSigned(std::string signature, std::uint64_t keyId,
                                      std::string trustedComment);
    static FirmwareOrigin unsignedFile(std::string signature);
    // signaturePresent: something is at the signature's path (left unread:
    // there is no key to check it against).
    static FirmwareOrigin uncheckable(std::string signature, bool signaturePresent);

    eKind kind() const { return m_kind; }
    const std::string& signature() const { return m_signature; }
    // Of a signed file: the maker's key that signed it and the comment it
    // signed, as signed.
    std::uint64_t keyId() const { return m_keyId; }
    const std::string& trustedComment() const { return m_trustedComment; }
    bool signaturePresent() const { return m_signaturePresent; }
    // A file the maker did not sign, in a build that could have told: a
    // real controller gets it only when the user allows it.
    bool needsPermission() const { return m_kind == eUnsigned; }

    // One line for users, control characters escaped: "built into this
    // program", "signed by the maker (key id 0123456789ABCDEF, \"VQ4
    // firmware 0.3.0\")", "not signed by the maker (no signature F.minisig
    // beside it)", "cannot be checked: this build has no maker keys".
    std::string text() const;
    // The same as one sentence under the wizard's offer of a file, which
    // already names the file: the signature by its file name only, a long
    // trusted comment shortened, so that the message label holds it. "The
    // file is signed by the maker (key id 0123456789ABCDEF, \"VQ4 firmware
    // 0.3.0\")."; "The file is not signed by the maker (no signature
    // F.minisig beside it)."; "The file's origin cannot be checked: this
    // build has no maker keys." Empty for the built-in image.
    std::string sentence() const;

private:
    eKind m_kind = eBuiltIn;
    std::string m_signature;
    std::uint64_t m_keyId = 0;
    std::string m_trustedComment;
    bool m_signaturePresent = false;
};

} // namespace Lumo
