#pragma once
// Test support: gives the test process a runtime directory of its own
// ($XDG_RUNTIME_DIR, a fresh 0700 folder) for as long as the object lives.
// Controller locks and instance sockets live there, and CTest runs the tests
// of one program as parallel processes: tests whose controllers share a
// serial number would otherwise take each other's locks.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace Lumo::Testing {

class PrivateRuntimeDirectory {
public:
    PrivateRuntimeDirectory() {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            m_old = old;
        std::string pattern = "/tmp/lumo-test-runtime-XXXXXX";
        if (::mkdtemp(pattern.data())) {
            m_path = pattern;
            ::setenv("XDG_RUNTIME_DIR", m_path.c_str(), 1);
        }
    }
    ~PrivateRuntimeDirectory() {
        if (m_old)
            ::setenv("XDG_RUNTIME_DIR", m_old->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    PrivateRuntimeDirectory(const PrivateRuntimeDirectory&) = delete;
    PrivateRuntimeDirectory& operator=(const PrivateRuntimeDirectory&) = delete;

private:
    std::optional<std::string> m_old;
    std::string m_path;
};

} // namespace Lumo::Testing
