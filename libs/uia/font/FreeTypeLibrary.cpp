/*
 * Starts FreeType for a shared handle and shuts it down when the registry and every render cache
 * holding it are gone.
 */
#include "uia/font/FreeTypeLibrary.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace Lumo::UIA::DETAIL {

std::shared_ptr<FreeTypeLibrary> FreeTypeLibrary::create() {
    FT_Library handle = nullptr;
    if (FT_Init_FreeType(&handle) != 0)
        return nullptr;
    return std::shared_ptr<FreeTypeLibrary>(new FreeTypeLibrary(handle));
}

FreeTypeLibrary::~FreeTypeLibrary() {
    FT_Done_FreeType(m_handle);
}

} // namespace Lumo::UIA::DETAIL
