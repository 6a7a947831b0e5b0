#pragma once
// Helpers of the resource manager and style tests: the toolkit started for
// one test, PNG fixtures made from solid colours, temporary folders (a skin
// folder is one), a working-folder change for one test, and the messages
// the toolkit hands to its diagnostic listeners.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Lumo::UIA {
class Picture;
}

namespace Lumo::Lwl::Testing {

// Init_Lwl for the life of the object, with the skin folder named as the
// user names one (none: the built-in resources); Exit_Lwl, the toolkit
// settings back to none and the run-time resources dropped afterwards.
class ToolkitScope {
public:
    explicit ToolkitScope(const std::filesystem::path& skinFolder = {});
    ~ToolkitScope();
    ToolkitScope(const ToolkitScope&) = delete;
    ToolkitScope& operator=(const ToolkitScope&) = delete;
};

// A w × h PNG of one colour (0xAARRGGBB).
std::vector<unsigned char> pngBytes(std::int32_t width, std::int32_t height, std::uint32_t colour);
// The picture as PNG bytes.
std::vector<unsigned char> pngOf(const UIA::Picture& picture);
// Registers bytes as a run-time resource; the bytes are kept for the process.
void registerResource(const std::string& type, const std::string& name,
                      std::vector<unsigned char> bytes);
std::vector<unsigned char> readBytes(const std::filesystem::path& path);

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // Writes a file below the folder, making its folders. Whatever the
    // umask, the file gets mode 0644 and the folders below this one 0755,
    // as a skin needs them (the folder itself is 0700).
    void write(const std::filesystem::path& relative,
               const std::vector<unsigned char>& bytes) const;
    void write(const std::filesystem::path& relative, const std::string& text) const;

private:
    std::filesystem::path m_path;
};

// The process's working folder for the life of the object.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::filesystem::path& folder);
    ~WorkingFolder();
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    std::filesystem::path m_previous;
};

// Everything the diagnostic listeners are told while the object lives.
class DiagnosticLog {
public:
    DiagnosticLog();
    ~DiagnosticLog();
    DiagnosticLog(const DiagnosticLog&) = delete;
    DiagnosticLog& operator=(const DiagnosticLog&) = delete;

    const std::vector<std::string>& messages() const { return m_messages; }
    void clear() { m_messages.clear(); }

private:
    int m_token;
    std::vector<std::string> m_messages;
};

} // namespace Lumo::Lwl::Testing
