#pragma once
// The process-wide table of file kinds (display names, extensions and
// four-character type codes) and groups of kinds, used to describe files to
// the user. Built by the foundation's start-up and cleared by its shutdown.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Lumo::GP {

class FileTypeRegistry {
public:
    struct tEntry {
        std::string singular;
        std::string plural;
        std::vector<std::string> extensions;
        std::vector<std::uint32_t> typeCodes;
    };
    struct tGroup {
        std::string singular;
        std::string plural;
        std::vector<std::size_t> members; // entry indices
    };

    // Fills the table with the program's kinds and groups (replacing any).
    static void build();
    static void clear();

    static std::size_t entryCount();
    static std::size_t groupCount();
    static std::optional<tEntry> entry(std::size_t index);
    static std::optional<tGroup> group(std::size_t index);
    // The first entry listing the extension (without dot, any ASCII case).
    static std::optional<std::size_t> findByExtension(const std::string& extension);
};

} // namespace Lumo::GP
