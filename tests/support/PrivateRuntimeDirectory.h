#pragma once
// Test support: gives the test process a runtime directory of its own
// ($XDG_RUNTIME_DIR, a fresh 0700 folder) for as long as the object lives,
// and keeps its controller locks there too (VQ4_LOCK_DIR). Instance sockets
// and controller locks are shared by name, and CTest runs the tests of one
// program as parallel processes: tests whose controllers share a serial
// number would otherwise take each other's locks. Programs the test starts
// inherit both.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace Lumo::Testing {

class PrivateRuntimeDirectory {
public:
    PrivateRuntimeDirectory() {
        for (Variable& v : m_variables)
            if (const char* old = std::getenv(v.name))
                v.old = old;
        std::string pattern = "/tmp/lumo-test-runtime-XXXXXX";
        if (::mkdtemp(pattern.data())) {
            m_path = pattern;
            for (Variable& v : m_variables)
                ::setenv(v.name, m_path.c_str(), 1);
        }
    }
    ~PrivateRuntimeDirectory() {
        for (Variable& v : m_variables) {
            if (v.old)
                ::setenv(v.name, v.old->c_str(), 1);
            else
                ::unsetenv(v.name);
        }
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    PrivateRuntimeDirectory(const PrivateRuntimeDirectory&) = delete;
    PrivateRuntimeDirectory& operator=(const PrivateRuntimeDirectory&) = delete;

    const std::string& path() const { return m_path; }

private:
    struct Variable {
        const char* name;
        std::optional<std::string> old;
    };
    Variable m_variables[2] = {{"XDG_RUNTIME_DIR", {}}, {"VQ4_LOCK_DIR", {}}};
    std::string m_path;
};

} // namespace Lumo::Testing
