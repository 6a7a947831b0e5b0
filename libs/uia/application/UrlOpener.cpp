#include "uia/application/UrlOpener.h"

namespace Lumo::UIA {

bool UrlOpener::isWebAddress(const std::string& url) {
    const bool scheme = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    if (!scheme)
        return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F)
            return false; // no spaces or control characters in an address
    return true;
}

} // namespace Lumo::UIA
