#pragma once
// The rule set of one loaded stylesheet and the question every widget asks
// of it: what is the value of this property for me, now. Each declaration
// of each selector is one rule entry; per property the entries run from the
// most specific to the least specific, equal ones in stylesheet order, so a
// query stops at the first entry that matches. The static part of matching
// (type, class, id, ancestors) is cached per widget and property, because it
// changes only with the tree or the stylesheet; attributes and states are
// tested at each query.
#include "lwl/style/CompiledSelector.h"
#include "lwl/style/IStyledWidget.h"
#include "lwl/style/InternedName.h"
#include "lwl/style/StyleParser.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Lumo::GP {
class Stream;
}

namespace Lumo::Lwl {

class ManagerContainer;

class StyleSheet {
public:
    using tValue = StyleParser::tPropertyValue;

    struct tRuleEntry {
        std::shared_ptr<const CompiledSelector> selector;
        tValue value;
        std::uint32_t specificity = 0;
    };
    using tEntryList = std::vector<const tRuleEntry*>;
    using tIndex = std::unordered_map<InternedName, std::vector<tRuleEntry>>;

    // The text every style sheet starts from.
    static const char* defaultText();

    // Parses the default text into the rule set. The manager (which may be
    // absent) serves imports, fonts and pictures.
    explicit StyleSheet(ManagerContainer* manager = nullptr);
    ~StyleSheet();
    StyleSheet(const StyleSheet&) = delete;
    StyleSheet& operator=(const StyleSheet&) = delete;

    // The sheet that answers for a widget: its pane's own, else the default
    // style sheet of the toolkit's manager; none for a widget in no pane.
    static StyleSheet* of(const IStyledWidget& widget);

    // Replaces the rule set with the one built from the parsed styles; the
    // old index and the static-match cache go first.
    void build(const std::vector<StyleParser::tStyle>& styles);
    // Parses a stylesheet and, only when that succeeds, builds the new rule
    // set in place of the old one. True when the rule set was replaced.
    bool load(GP::Stream& stream, const std::string& name);
    // The same with the stream the manager gives for the name.
    bool load(const std::string& name);

    // The winning value of the property for the widget, or null.
    const tValue* getProperty(const IStyledWidget& widget, InternedName property);
    // The winning entry itself (its selector tells where the rule stands).
    const tRuleEntry* getWinningEntry(const IStyledWidget& widget, InternedName property);
    // The entries that match the widget including attributes, in index
    // order; states are not tested.
    void getMatchingEntries(const IStyledWidget& widget, InternedName property, tEntryList& out);

    // Drops the widget's static-match cache entries.
    void forgetWidget(const IStyledWidget& widget);
    void clearStaticMatches() { m_staticMatches.clear(); }
    std::size_t staticMatchCount() const { return m_staticMatches.size(); }

    // The property's entries, most specific first.
    const std::vector<tRuleEntry>& entries(InternedName property) const;
    ManagerContainer* manager() const { return m_manager; }
    // The name of the stylesheet the rule set came from.
    const std::string& name() const { return m_name; }
    // Counts the rule sets built, so a holder can tell that styles changed.
    std::uint64_t generation() const { return m_generation; }

private:
    struct tCacheKey {
        const IStyledWidget* widget;
        InternedName property;
        bool operator==(const tCacheKey&) const = default;
    };
    struct tCacheKeyHash {
        std::size_t operator()(const tCacheKey& key) const noexcept;
    };

    // A statically matching entry with what a query tests, kept side by
    // side so a query walks one contiguous list.
    struct tCandidate {
        std::uint32_t stateMask;
        std::uint32_t stateValue;
        bool hasAttributes;
        const tRuleEntry* entry;
    };
    // The static candidates of one (widget, property). Without attribute
    // requirements the winner depends on the widget's states alone, so the
    // last answer is kept with the states it was found for; without state
    // requirements either, the first candidate is the answer for good.
    struct tCandidates {
        std::vector<tCandidate> list;
        bool hasAttributes = false;
        bool hasStates = false;
        bool answered = false;
        std::uint32_t answeredStates = 0;
        const tRuleEntry* answer = nullptr;
    };

    tCandidates& staticCandidates(const IStyledWidget& widget, InternedName property);

    ManagerContainer* m_manager;
    std::string m_name;
    tIndex m_index;
    std::unordered_map<tCacheKey, tCandidates, tCacheKeyHash> m_staticMatches;
    std::uint64_t m_generation = 0;
};

} // namespace Lumo::Lwl
