/*
 * Holds a stylesheet's rules in an index per property and answers which rule sets a property for a
 * widget. The first entry of a property's list that matches wins, so the list's order (as
 * RuleSetBuilder fills it) decides precedence. The static part of each match is cached per widget
 * and property, while attributes and states are tested on every query. build() replaces the rules
 * and clears that cache, and load() calls build() only after a parse succeeds.
 */
#include "lwl/StyleSheet.h"

#include "lwl/ManagerContainer.h"
#include "lwl/RuleSetBuilder.h"

#include <cstdint>

namespace Lumo::Lwl {
namespace {

const char* const kDefaultText =
    " * { background-color:rgb(192, 192, 192); background-border-color:rgb(128, 128, 128);  "
    "foreground-color:rgb(0, 0, 0); } \n"
    "*:down { background-color:rgb(176, 176, 176); }                           \n"
    "*:over { background-color:rgb(208, 208, 208); }                           \n"
    "Bar { background-color:rgb(32, 32, 32); /*margin:2; spacing:2;*/ }        \n";

} // namespace

const char* StyleSheet::defaultText() {
    return kDefaultText;
}

StyleSheet::StyleSheet(ManagerContainer* manager) : m_manager(manager) {
    StyleParser2 parser(this);
    // When the default text fails to parse, the sheet starts with no rules.
    if (parser.processString(kDefaultText))
        build(parser.styles());
}

StyleSheet::~StyleSheet() = default;

// A widget outside a pane has no sheet. Otherwise the pane's own sheet wins over the manager's
// default sheet, and without a manager the result is null.
StyleSheet* StyleSheet::of(const IStyledWidget& widget) {
    if (!widget.isInPane())
        return nullptr;
    if (StyleSheet* own = widget.paneStyleSheet())
        return own;
    ManagerContainer* manager = ManagerContainer::instance();
    return manager ? &manager->defaultStyleSheet() : nullptr;
}

void StyleSheet::build(const std::vector<StyleParser2::tStyle>& styles) {
    // The cache holds pointers into m_index's vectors, so it must be cleared along with the index,
    // or it would point at freed entries.
    m_staticMatches.clear();
    m_index.clear();
    RuleSetBuilder builder(m_manager, m_index);
    for (const auto& style : styles)
        builder.addStyle(style);
    // The generation changes on every rebuild, so readers can tell that rules they looked up
    // earlier are stale.
    ++m_generation;
}

bool StyleSheet::load(GP::Stream& stream, const std::string& name) {
    StyleParser2 parser(this);
    if (!parser.processStream(stream, name))
        return false;
    build(parser.styles());
    m_name = name;
    return true;
}

bool StyleSheet::load(const std::string& name) {
    if (!m_manager)
        return false;
    std::shared_ptr<GP::Stream> stream =
        m_manager->getResourceStream(name, ManagerContainer::eStylesheets, true);
    return stream && load(*stream, name);
}

std::size_t StyleSheet::tCacheKeyHash::operator()(const tCacheKey& key) const noexcept {
    const auto widget = reinterpret_cast<std::uintptr_t>(key.widget);
    const auto property = reinterpret_cast<std::uintptr_t>(key.property.id());
    // Both are addresses: their low bits carry no information.
    return std::size_t((widget >> 4) ^ ((property >> 3) * 0x9E3779B97F4A7C15ull));
}

const StyleSheet::tEntryList& StyleSheet::staticCandidates(const IStyledWidget& widget,
                                                           InternedName property) {
    // try_emplace inserts an empty list on the first query. The static selector tests then run
    // once per widget and property, and later calls return the cached list.
    auto [it, inserted] = m_staticMatches.try_emplace(tCacheKey{&widget, property});
    if (inserted) {
        for (const tRuleEntry& entry : entries(property))
            if (entry.selector->matchesStatically(widget))
                it->second.push_back(&entry);
    }
    return it->second;
}

const StyleSheet::tRuleEntry* StyleSheet::getWinningEntry(const IStyledWidget& widget,
                                                          InternedName property) {
    const tEntryList& candidates = staticCandidates(widget, property);
    // States are read at most once, and only when some candidate tests them.
    std::uint32_t states = 0;
    bool statesRead = false;
    for (const tRuleEntry* entry : candidates) {
        if (entry->hasAttributes && !entry->selector->matchesAttributes(widget))
            continue;
        if (entry->stateMask != 0) {
            if (!statesRead) {
                states = widget.styleStates();
                statesRead = true;
            }
            // Only the bits in the mask are compared. For example, mask 0b11 and value 0b01 match
            // states 0b101, because 0b101 & 0b11 is 0b01.
            if ((states & entry->stateMask) != entry->stateValue)
                continue;
        }
        return entry;
    }
    return nullptr;
}

const StyleSheet::tValue* StyleSheet::getProperty(const IStyledWidget& widget,
                                                  InternedName property) {
    const tRuleEntry* entry = getWinningEntry(widget, property);
    return entry ? &entry->value : nullptr;
}

// Unlike getWinningEntry, this keeps every candidate whose attributes match and ignores states.
void StyleSheet::getMatchingEntries(const IStyledWidget& widget, InternedName property,
                                    tEntryList& out) {
    out.clear();
    for (const tRuleEntry* entry : staticCandidates(widget, property))
        if (!entry->hasAttributes || entry->selector->matchesAttributes(widget))
            out.push_back(entry);
}

void StyleSheet::forgetWidget(const IStyledWidget& widget) {
    // The cache is keyed by the widget's address, so a widget that goes away must be forgotten.
    // Otherwise a new widget at the same address would get its candidates.
    std::erase_if(m_staticMatches, [&](const auto& item) { return item.first.widget == &widget; });
}

const std::vector<StyleSheet::tRuleEntry>& StyleSheet::entries(InternedName property) const {
    // A static empty list gives callers a reference that stays valid for a property without rules.
    static const std::vector<tRuleEntry> none;
    auto it = m_index.find(property);
    return it == m_index.end() ? none : it->second;
}

} // namespace Lumo::Lwl
