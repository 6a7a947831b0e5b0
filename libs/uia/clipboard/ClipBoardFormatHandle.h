#pragma once
// One clipboard format number, made from a format name. Two names stand for
// the formats every desktop program knows: "lumo-works.unicodetext" (text,
// format 13) and "lumo-works.filelist" (a list of files, format 15). Any
// other name is registered in the process-wide format table, which gives
// each new name the next free number from 0xC000 up; the clipboard and
// drag-and-drop offer such a format to other programs under its name.
//
// The process keeps three shared handles: text, file list and internal.
// The internal format carries items dragged inside the program; its name is
// "lumo-works." followed by a random version-4 UUID made once per process,
// so no other program knows it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Lumo::UIA {

class ClipBoardFormatHandle {
public:
    static constexpr std::uint16_t kUnicodeText = 13;
    static constexpr std::uint16_t kFileList = 15;
    static constexpr std::uint16_t kFirstRegistered = 0xC000;
    static constexpr const char* kTextName = "lumo-works.unicodetext";
    static constexpr const char* kFileListName = "lumo-works.filelist";

    // An empty name gives no format number (0).
    explicit ClipBoardFormatHandle(const std::string& name);
    virtual ~ClipBoardFormatHandle();

    // 0 when the name could not be given a number (empty, or the table is
    // full).
    std::uint16_t number() const { return m_number; }
    const std::string& name() const { return m_name; }

    static const std::shared_ptr<ClipBoardFormatHandle>& text();
    static const std::shared_ptr<ClipBoardFormatHandle>& fileList();
    static const std::shared_ptr<ClipBoardFormatHandle>& internal();

    // The format table (any thread): the number of a name (registering it
    // when new; 0 when it cannot be), and the name of a number.
    static std::uint16_t registerFormat(const std::string& name);
    static std::optional<std::string> nameOf(std::uint16_t number);
    // The number of a name known to the table, without registering it; 0
    // for an unknown name.
    static std::uint16_t find(const std::string& name);
    // "lumo-works." + a version-4 UUID in lower-case 8-4-4-4-12 form, from
    // the system's cryptographic random source; a new one on every call.
    static std::string makeInternalName();

private:
    std::string m_name;
    std::uint16_t m_number = 0;
};

} // namespace Lumo::UIA
