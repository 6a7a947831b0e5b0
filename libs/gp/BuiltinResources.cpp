/*
 * Looks resources up first in a weakly linked generated table, compared with strcasecmp, then in a
 * runtime map keyed by upper-cased type and name under one mutex. Named and numbered entries share
 * both stores: a null name in the table, or an empty name in the map, marks a numeric one. Found
 * resources come back as spans over bytes their owners keep.
 */
#include "gp/BuiltinResources.h"

#include <map>
#include <mutex>
#include <strings.h>
#include <tuple>

// Defined by the table lumo-resgen generates for a program; absent (null) in
// programs that link no resources.
extern "C" const Lumo::GP::BuiltinResourceTable lumo_builtin_resource_table __attribute__((weak));

namespace Lumo::GP {
namespace {

std::string upper(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Keys: upper-cased type, upper-cased name ("" for numbers), number.
using Key = std::tuple<std::string, std::string, std::uint16_t>;

std::mutex g_lock;
// A function-local static is constructed on its first call, whatever order other translation units
// initialise in.
std::map<Key, BuiltinResources::Bytes>& registered() {
    static std::map<Key, BuiltinResources::Bytes> table;
    return table;
}

std::optional<BuiltinResources::Bytes> findRegistered(const Key& key) {
    std::lock_guard lock(g_lock);
    auto it = registered().find(key);
    if (it == registered().end())
        return std::nullopt;
    // Returns a copy of the span; the bytes it views stay with whoever registered them.
    return it->second;
}

BuiltinResources::Bytes bytesOf(const BuiltinResource& r) {
    return {r.begin, static_cast<std::size_t>(r.end - r.begin)};
}

} // namespace

BuiltinResourceTable BuiltinResources::linkedTable() {
    // The weak symbol's address is null when no table is linked in.
    if (&lumo_builtin_resource_table == nullptr)
        return {nullptr, 0};
    return lumo_builtin_resource_table;
}

std::optional<BuiltinResources::Bytes> BuiltinResources::find(const char* type, const char* name) {
    if (!type || !name)
        return std::nullopt;
    BuiltinResourceTable table = linkedTable();
    for (std::size_t i = 0; i < table.count; ++i) {
        const BuiltinResource& r = table.entries[i];
        // The name check skips numeric rows, which would otherwise hand strcasecmp a null.
        if (r.name && strcasecmp(r.type, type) == 0 && strcasecmp(r.name, name) == 0)
            return bytesOf(r);
    }
    return findRegistered({upper(type), upper(name), 0});
}

std::optional<BuiltinResources::Bytes> BuiltinResources::find(const char* type,
                                                              std::uint16_t number) {
    if (!type)
        return std::nullopt;
    BuiltinResourceTable table = linkedTable();
    for (std::size_t i = 0; i < table.count; ++i) {
        const BuiltinResource& r = table.entries[i];
        if (!r.name && r.number == number && strcasecmp(r.type, type) == 0)
            return bytesOf(r);
    }
    return findRegistered({upper(type), "", number});
}

std::optional<BuiltinResources::Bytes> BuiltinResources::findRegisteredByName(const char* name) {
    if (!name || !*name)
        return std::nullopt;
    const std::string key = upper(name);
    std::lock_guard lock(g_lock);
    // Scans every entry; the map orders by upper-cased type first, so the alphabetically earliest
    // type wins.
    for (const auto& [entry, bytes] : registered())
        if (std::get<1>(entry) == key)
            return bytes;
    return std::nullopt;
}

void BuiltinResources::registerResource(const std::string& type, const std::string& name,
                                        Bytes bytes) {
    std::lock_guard lock(g_lock);
    // Assigning through the subscript replaces bytes already registered under the same key.
    registered()[{upper(type), upper(name), 0}] = bytes;
}

void BuiltinResources::registerResource(const std::string& type, std::uint16_t number,
                                        Bytes bytes) {
    std::lock_guard lock(g_lock);
    registered()[{upper(type), "", number}] = bytes;
}

void BuiltinResources::clearRegistered() {
    std::lock_guard lock(g_lock);
    registered().clear();
}

} // namespace Lumo::GP
