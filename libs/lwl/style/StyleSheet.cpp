/*
 * Builds and queries the rule set of one stylesheet. The constructor parses the built-in default
 * text, and load parses a stream and rebuilds only when parsing succeeds. build empties the
 * caches, lets RuleSetBuilder fill the per-property index and bumps the generation. A query goes
 * through staticCandidates, which caches per widget address and property the entries whose static
 * part matches. getWinningEntry then tests states and attributes on that list and remembers the
 * answer for the widget's states when no candidate tests attributes.
 */
#include "lwl/style/StyleSheet.h"

#include "lwl/ManagerContainer.h"
#include "lwl/style/RuleSetBuilder.h"

#include <cstdint>

namespace Lumo::Lwl {
namespace {

// Parsed by every new sheet, so a sheet has these rules until a load replaces them.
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
    StyleParser parser(this);
    // When the default text fails to parse, the sheet starts with an empty index and generation 0.
    if (parser.processString(kDefaultText))
        build(parser.styles());
}

StyleSheet::~StyleSheet() = default;

// A widget in no pane gets null even when a manager exists; a pane without its own sheet falls
// back to the manager's default sheet, or null without a manager instance.
StyleSheet* StyleSheet::of(const IStyledWidget& widget) {
    if (!widget.isInPane())
        return nullptr;
    if (StyleSheet* own = widget.paneStyleSheet())
        return own;
    ManagerContainer* manager = ManagerContainer::instance();
    return manager ? &manager->defaultStyleSheet() : nullptr;
}

void StyleSheet::build(const std::vector<StyleParser::tStyle>& styles) {
    // The cache goes first because its candidates point at entries inside the index vectors that
    // the next line destroys.
    m_staticMatches.clear();
    m_index.clear();
    RuleSetBuilder builder(m_manager, m_index);
    for (const auto& style : styles)
        builder.addStyle(style);
    ++m_generation;
}

bool StyleSheet::load(GP::Stream& stream, const std::string& name) {
    StyleParser parser(this);
    // A failed parse leaves the old rule set, its caches and the name untouched; errors the parser
    // recovered from do not fail here.
    if (!parser.processStream(stream, name))
        return false;
    build(parser.styles());
    m_name = name;
    return true;
}

bool StyleSheet::load(const std::string& name) {
    // Without a manager there is no way to open a resource, so nothing is replaced.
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

StyleSheet::tCandidates& StyleSheet::staticCandidates(const IStyledWidget& widget,
                                                      InternedName property) {
    // try_emplace inserts an empty record only on the first query for this pair; later queries
    // reuse the list without rescanning the index.
    auto [it, inserted] = m_staticMatches.try_emplace(tCacheKey{&widget, property});
    tCandidates& candidates = it->second;
    if (inserted) {
        const CompiledSelector::tIdentity identity = CompiledSelector::identityOf(widget);
        // Entries are walked most specific first and kept in that order, so the first passing
        // candidate at query time is the winner.
        for (const tRuleEntry& entry : entries(property)) {
            const CompiledSelector& selector = *entry.selector;
            if (!selector.matchesStatically(widget, identity))
                continue;
            candidates.list.push_back({selector.states().mask, selector.states().value,
                                       selector.hasAttributes(), &entry});
            candidates.hasAttributes |= selector.hasAttributes();
            candidates.hasStates |= selector.states().constrained();
        }
        // With neither states nor attributes to test, the most specific static match is the answer
        // for every later query.
        if (!candidates.hasAttributes && !candidates.hasStates && !candidates.list.empty()) {
            candidates.answered = true;
            candidates.answer = candidates.list.front().entry;
        }
    }
    return candidates;
}

const StyleSheet::tRuleEntry* StyleSheet::getWinningEntry(const IStyledWidget& widget,
                                                          InternedName property) {
    tCandidates& candidates = staticCandidates(widget, property);
    if (candidates.list.empty())
        return nullptr;
    // Only a candidate set without state tests gets here with a permanent answer; one with
    // attribute tests is never marked answered.
    if (!candidates.hasStates && candidates.answered)
        return candidates.answer;
    const std::uint32_t states = widget.styleStates();
    // The remembered answer may be null, meaning no candidate passed for these states.
    if (candidates.answered && candidates.answeredStates == states)
        return candidates.answer;
    const tRuleEntry* answer = nullptr;
    for (const tCandidate& candidate : candidates.list) {
        // With mask 0b0110 and value 0b0010, states 0b0011 pass (0b0010 equals the value) while
        // states 0b0111 fail (0b0110 does not).
        if ((states & candidate.stateMask) != candidate.stateValue)
            continue;
        if (candidate.hasAttributes && !candidate.entry->selector->matchesAttributes(widget))
            continue;
        answer = candidate.entry;
        break;
    }
    // Attribute results can differ between queries with equal states, so the answer is remembered
    // only when no candidate tests attributes.
    if (!candidates.hasAttributes) {
        candidates.answered = true;
        candidates.answeredStates = states;
        candidates.answer = answer;
    }
    return answer;
}

const StyleSheet::tValue* StyleSheet::getProperty(const IStyledWidget& widget,
                                                  InternedName property) {
    const tRuleEntry* entry = getWinningEntry(widget, property);
    // The pointer refers into the index and stays valid only until the next build replaces it.
    return entry ? &entry->value : nullptr;
}

void StyleSheet::getMatchingEntries(const IStyledWidget& widget, InternedName property,
                                    tEntryList& out) {
    // Results replace, not extend, the caller's list; states are not tested, so entries for other
    // states appear too.
    out.clear();
    for (const tCandidate& candidate : staticCandidates(widget, property).list)
        if (!candidate.hasAttributes || candidate.entry->selector->matchesAttributes(widget))
            out.push_back(candidate.entry);
}

void StyleSheet::forgetWidget(const IStyledWidget& widget) {
    // Walks the whole cache, so the cost grows with the number of cached widget and property
    // pairs.
    std::erase_if(m_staticMatches, [&](const auto& item) { return item.first.widget == &widget; });
}

const std::vector<StyleSheet::tRuleEntry>& StyleSheet::entries(InternedName property) const {
    // A static empty vector lets an unknown property return a reference like a known one.
    static const std::vector<tRuleEntry> none;
    auto it = m_index.find(property);
    return it == m_index.end() ? none : it->second;
}

} // namespace Lumo::Lwl
