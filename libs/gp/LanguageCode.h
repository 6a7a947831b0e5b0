#pragma once
// The language the program speaks to its user, as a short code such as "ENG"
// or "DEU". The user-interface layer sets it once at start-up from the locale.
#include <string>
#include <string_view>

namespace Lumo::GP {

class LanguageCode {
public:
    static constexpr std::size_t kMaxLength = 15;

    // "ENG" until set.
    static std::string get();
    // Keeps at most the first 15 bytes.
    static void set(std::string_view code);
};

} // namespace Lumo::GP
