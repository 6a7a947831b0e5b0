#pragma once
// The FreeType library handle, shared by the font registry and every render
// cache whose face it made, so a face is always released before its library,
// whatever order the owners go in at exit.
#include <memory>

struct FT_LibraryRec_;

namespace Lumo::UIA::DETAIL {

class FreeTypeLibrary {
public:
    // Null when FreeType cannot start.
    static std::shared_ptr<FreeTypeLibrary> create();
    ~FreeTypeLibrary();
    FreeTypeLibrary(const FreeTypeLibrary&) = delete;
    FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;

    FT_LibraryRec_* handle() const { return m_handle; }

private:
    explicit FreeTypeLibrary(FT_LibraryRec_* handle) : m_handle(handle) {}
    FT_LibraryRec_* m_handle;
};

} // namespace Lumo::UIA::DETAIL
