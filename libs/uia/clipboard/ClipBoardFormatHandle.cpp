/*
 * Maps clipboard format names to numbers and back. The text and file-list names map to their fixed
 * numbers without touching the table. Every other name goes through one process-wide table under a
 * mutex, which gives a new name the next number and keeps the pair both ways, so a name registered
 * twice gets the same number. The three shared handles are each made once, on first use.
 */
#include "uia/clipboard/ClipBoardFormatHandle.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <map>
#include <mutex>

namespace Lumo::UIA {
namespace {

struct tFormatTable {
    std::mutex lock;
    std::map<std::string, std::uint16_t> numbers;
    std::map<std::uint16_t, std::string> names;
    // Kept 32-bit so that it can go past 0xFFFF and show the table is full instead of wrapping
    // back to 0.
    std::uint32_t next = ClipBoardFormatHandle::kFirstRegistered;
};

tFormatTable& table() {
    static tFormatTable t;
    return t;
}

} // namespace

ClipBoardFormatHandle::ClipBoardFormatHandle(const std::string& name)
    : m_name(name), m_number(registerFormat(name)) {}

ClipBoardFormatHandle::~ClipBoardFormatHandle() = default;

std::uint16_t ClipBoardFormatHandle::registerFormat(const std::string& name) {
    if (name.empty())
        return 0;
    if (name == kTextName)
        return kUnicodeText;
    if (name == kFileListName)
        return kFileList;
    tFormatTable& t = table();
    std::lock_guard guard(t.lock);
    if (auto it = t.numbers.find(name); it != t.numbers.end())
        return it->second;
    // After 0xC000 through 0xFFFF are taken (the first new name gets 0xC000, the second 0xC001),
    // next is 0x10000 and each new name gets 0; names registered earlier still find their numbers
    // above.
    if (t.next > 0xFFFF)
        return 0;
    const auto number = static_cast<std::uint16_t>(t.next++);
    t.numbers.emplace(name, number);
    t.names.emplace(number, name);
    return number;
}

std::optional<std::string> ClipBoardFormatHandle::nameOf(std::uint16_t number) {
    if (number == kUnicodeText)
        return std::string(kTextName);
    if (number == kFileList)
        return std::string(kFileListName);
    tFormatTable& t = table();
    std::lock_guard guard(t.lock);
    if (auto it = t.names.find(number); it != t.names.end())
        return it->second;
    return std::nullopt;
}

// Unlike registerFormat, an empty or unknown name only reads the table and returns 0, and nothing
// is added.
std::uint16_t ClipBoardFormatHandle::find(const std::string& name) {
    if (name == kTextName)
        return kUnicodeText;
    if (name == kFileListName)
        return kFileList;
    tFormatTable& t = table();
    std::lock_guard guard(t.lock);
    auto it = t.numbers.find(name);
    return it == t.numbers.end() ? 0 : it->second;
}

// Each call gives a new name; internal() calls it once and keeps the result for the process.
std::string ClipBoardFormatHandle::makeInternalName() {
    // Boost's random generator reads the kernel's random source (getrandom,
    // else /dev/urandom) and sets the version-4 and variant bits.
    boost::uuids::random_generator generate;
    return "lumo-works." + boost::uuids::to_string(generate());
}

const std::shared_ptr<ClipBoardFormatHandle>& ClipBoardFormatHandle::text() {
    static const auto handle = std::make_shared<ClipBoardFormatHandle>(kTextName);
    return handle;
}

const std::shared_ptr<ClipBoardFormatHandle>& ClipBoardFormatHandle::fileList() {
    static const auto handle = std::make_shared<ClipBoardFormatHandle>(kFileListName);
    return handle;
}

const std::shared_ptr<ClipBoardFormatHandle>& ClipBoardFormatHandle::internal() {
    // A function-local static is initialised once even when several threads reach it first
    // together, so the process has one internal name.
    static const auto handle = std::make_shared<ClipBoardFormatHandle>(makeInternalName());
    return handle;
}

} // namespace Lumo::UIA
