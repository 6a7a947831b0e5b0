#pragma once
// The program's built-in resources: a table linked into the program by
// lumo_add_resources (CMake), searched by type and by string or numeric name
// without regard to ASCII case, and a second table of resources registered
// while the program runs.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace Lumo::GP {

// One row of the linked table; name is null for a numeric name.
struct BuiltinResource {
    const char* type;
    const char* name;
    std::uint16_t number;
    const unsigned char* begin;
    const unsigned char* end;
};

struct BuiltinResourceTable {
    const BuiltinResource* entries;
    std::size_t count;
};

class BuiltinResources {
public:
    using Bytes = std::span<const unsigned char>;

    // The linked table first, then the registered one.
    static std::optional<Bytes> find(const char* type, const char* name);
    static std::optional<Bytes> find(const char* type, std::uint16_t number);
    // A resource registered under the name, whatever its type (the first
    // type in alphabetical order when several have it).
    static std::optional<Bytes> findRegisteredByName(const char* name);

    // The bytes must outlive their registration.
    static void registerResource(const std::string& type, const std::string& name, Bytes bytes);
    static void registerResource(const std::string& type, std::uint16_t number, Bytes bytes);
    static void clearRegistered();

    // The linked table (empty when the program links none).
    static BuiltinResourceTable linkedTable();
};

} // namespace Lumo::GP
