#pragma once
// A skin: a folder whose sub-folders "stylesheets", "pictures" and "fonts"
// replace the built-in resources as a whole. Whoever controls a skin
// controls what the window says and feeds the stylesheet parser, the font
// engine and the picture decoders of a process that holds the controller,
// so a skin is taken only when it is the user's own, and every file is read
// under these rules:
// - The folder is opened once and kept open; it may be reached through a
//   symbolic link (its path is the one the user named).
// - Names stay inside: an absolute name or a ".." part is refused. A name
//   may have folders ("Sub/Deep.png"); "." and empty parts are skipped.
// - Below the skin folder nothing is a symbolic link: every folder on the
//   way and the file are opened one part at a time without following links
//   (O_NOFOLLOW), so neither a link out of the skin nor one inside it is
//   taken.
// - The skin folder, every folder on the way and the file belong to the
//   user or to root, and neither group nor others may change them; this is
//   checked on the open descriptors (fstat), so nothing can be swapped in
//   between the check and the read.
// - Only regular files are read, opened without blocking (a FIFO swapped in
//   cannot hang the window) and read whole into memory, up to a cap per
//   kind of file.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Lumo::Lwl {

class SkinFolder {
public:
    // What one skin file may hold: far above the built-in resources (a
    // stylesheet of 10 KiB, fonts of about 220 KiB, pictures of at most
    // 904 × 554 pixels at twice the size), far below what would exhaust the
    // memory of the process.
    static constexpr std::uint64_t kMaxStylesheetBytes = std::uint64_t(1) << 20;
    static constexpr std::uint64_t kMaxFontBytes = std::uint64_t(32) << 20;
    static constexpr std::uint64_t kMaxPictureBytes = std::uint64_t(16) << 20;
    static constexpr std::int64_t kMaxPicturePixels = std::int64_t(4096) * 4096;

    enum eOutcome { eRead, eMissing, eRefused };
    struct tFile {
        eOutcome outcome = eMissing;
        // The skin folder, the sub-folder and the name as given.
        std::string path;
        std::vector<unsigned char> bytes;
        // Why a file was refused.
        std::string reason;
    };

    // The folder opened and checked, or null with the reason it cannot be a
    // skin ("it does not exist", "it is not a folder", its owner or mode).
    static std::unique_ptr<SkinFolder> open(const std::filesystem::path& folder,
                                            std::string& reason);
    ~SkinFolder();
    SkinFolder(const SkinFolder&) = delete;
    SkinFolder& operator=(const SkinFolder&) = delete;

    // The file "name" of the sub-folder, read whole when every rule above
    // holds and it holds at most maxBytes. A name that does not exist, or
    // leads to a folder, is missing; every other failure is a refusal.
    tFile read(const std::string& subFolder, const std::string& name, std::uint64_t maxBytes) const;

    // The folder's absolute path, for messages.
    const std::filesystem::path& path() const { return m_path; }

private:
    SkinFolder(int descriptor, std::filesystem::path path);

    int m_descriptor;
    std::filesystem::path m_path;
};

} // namespace Lumo::Lwl
