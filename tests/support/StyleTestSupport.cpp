/*
 * Scoped helpers for toolkit tests: each class sets something up in its constructor and undoes it
 * in its destructor, whether the toolkit and skin, a temporary folder, the working folder or a
 * diagnostic listener. Free functions make PNG bytes in memory and register run-time resources
 * whose bytes stay alive in a static deque for the whole process. Failing to make a fixture throws
 * std::runtime_error, while the destructors use the error_code forms so their cleanup does not
 * throw.
 */
#include "support/StyleTestSupport.h"

#include "gp/BuiltinResources.h"
#include "gp/MemoryStorage.h"
#include "gp/Stream.h"
#include "lwl/DiagnosticListeners.h"
#include "lwl/Init_Lwl.h"
#include "lwl/ToolkitSettings.h"
#include "uia/picture/Picture.h"
#include "uia/picture/PngWriter.h"

#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace Lumo::Lwl::Testing {

namespace fs = std::filesystem;

ToolkitScope::ToolkitScope(const fs::path& skinFolder) {
    Init_Lwl();
    // The flag is true only for a non-empty folder, so the default empty path means no skin.
    ToolkitSettings::setSkin({skinFolder, !skinFolder.empty()});
}

ToolkitScope::~ToolkitScope() {
    // The toolkit is shut down before the skin is reset and the registry cleared; the bytes
    // registerResource kept stay in its static deque.
    Exit_Lwl();
    ToolkitSettings::setSkin({});
    GP::BuiltinResources::clearRegistered();
}

std::vector<unsigned char> pngBytes(std::int32_t width, std::int32_t height, std::uint32_t colour) {
    UIA::Picture picture;
    if (!picture.resize(width, height))
        throw std::runtime_error("fixture picture");
    picture.fill(colour);
    return pngOf(picture);
}

std::vector<unsigned char> pngOf(const UIA::Picture& picture) {
    GP::MemoryStorage storage;
    storage.create(0, 4096, 0);
    GP::Stream stream(&storage);
    if (!UIA::PngWriter::write(picture, stream))
        throw std::runtime_error("fixture PNG");
    // The storage's position after writing is the encoded length, so exactly the bytes written are
    // copied.
    const std::int64_t size = storage.position64();
    return std::vector<unsigned char>(storage.data(), storage.data() + size);
}

void registerResource(const std::string& type, const std::string& name,
                      std::vector<unsigned char> bytes) {
    // The registry keeps only a view: the bytes stay for the whole process.
    static std::deque<std::vector<unsigned char>> kept;
    // push_back on a deque leaves the elements already stored in place, so each kept buffer, and
    // the view registered on it, lives until the process ends.
    kept.push_back(std::move(bytes));
    GP::BuiltinResources::registerResource(type, name, {kept.back().data(), kept.back().size()});
}

std::vector<unsigned char> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

TempFolder::TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "lwl-test-XXXXXX").string();
    // A failed mkdtemp throws, so a TempFolder that exists always has a path.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("no temporary folder");
    m_path = pattern;
}

TempFolder::~TempFolder() {
    std::error_code error;
    fs::remove_all(m_path, error);
}

void TempFolder::write(const fs::path& relative, const std::vector<unsigned char>& bytes) const {
    const fs::path file = m_path / relative;
    fs::create_directories(file.parent_path());
    // For "skin/icons/a.png" this sets skin/icons, then skin, and stops at m_path, which keeps its
    // 0700.
    for (fs::path folder = file.parent_path(); folder != m_path && folder.has_relative_path();
         folder = folder.parent_path())
        fs::permissions(folder, fs::perms(0755));
    {
        // The inner scope closes the stream, flushing it, before the mode is set.
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    fs::permissions(file, fs::perms(0644));
}

void TempFolder::write(const fs::path& relative, const std::string& text) const {
    write(relative, std::vector<unsigned char>(text.begin(), text.end()));
}

// m_previous is taken in the initializer list, before the change; if current_path(folder) throws,
// no object exists and no restore runs.
WorkingFolder::WorkingFolder(const fs::path& folder) : m_previous(fs::current_path()) {
    fs::current_path(folder);
}

WorkingFolder::~WorkingFolder() {
    std::error_code error;
    // The error_code form means a previous folder that has since gone cannot make the destructor
    // throw.
    fs::current_path(m_previous, error);
}

// The listener captures this, which is why copying is deleted; the destructor removes it by token
// before m_messages is destroyed.
DiagnosticLog::DiagnosticLog()
    : m_token(DiagnosticListeners::add([this](std::string text) { m_messages.push_back(text); })) {}

DiagnosticLog::~DiagnosticLog() {
    DiagnosticListeners::remove(m_token);
}

} // namespace Lumo::Lwl::Testing
