// Style resolution for the wizard: the wizard's own widget tree (about 40
// widgets, in a pane of its size) with the real stylesheet from the
// built-in resources and pictures of our own at the artwork's sizes.
//
// - BM_FullStyleRefresh: the style work of one update pass over every
//   widget: the resolved record refreshed and the queries of a widget's
//   style update (margins, sizes, position, flags, the picture's scale-1
//   size), with the static matches cached as they are between tree changes.
// - BM_FullStyleRefreshCold: the same right after the static matches were
//   dropped (after a stylesheet load or when a tree is first styled).
// - BM_GetPropertyWarm*: one warm query; BM_HashMapLookup* looks the same
//   property up in a plain hash map of the widget's values: the floor.
#include "artwork/WizardPictureSizes.h"
#include "common/RatioReporter.h"
#include "lwl/LazyPicture.h"
#include "lwl/ManagerContainer.h"
#include "lwl/Pane.h"
#include "lwl/style/StyleValue.h"
#include "support/StyleTestSupport.h"
#include "support/WidgetTestSupport.h"
#include "support/WithStates.h"
#include "support/WizardTestSupport.h"

#include <benchmark/benchmark.h>
#include <stdexcept>
#include <unordered_map>
#include <vector>

using namespace Lumo;
using namespace Lumo::Lwl;
using namespace Lumo::Lwl::Testing;

namespace {

struct Wizard {
    Wizard() {
        for (const auto& p : Artwork::kWizardPictureSizes)
            registerResource("PICTURE", p.name, pngBytes(p.width, p.height, 0xFF808080));
        manager = ManagerContainer::instance();
        manager->setStylesheetName("FirmwareUpdaterStyles.txt");
        sheet = &manager->defaultStyleSheet();
        if (sheet->name() != "FirmwareUpdaterStyles.txt")
            throw std::runtime_error("the wizard's stylesheet did not load");
        wizard = WizardTesting::makeWizard();
        pane.setSize({627, 335});
        pane.setRootWidget(wizard, "FirmwareUpdaterMainWidget");
        pane.update();
        widgets = widgetsOf(*wizard);
        find("FirmwareUpdaterInfoPanel").setAttribute("background", "info");
        find("FirmwareUpdaterButtonAction").setAttribute("hasFocus", "true");
        const StyleNames& n = StyleNames::get();
        intProperties = {n.margin,
                         n.marginLeft,
                         n.marginRight,
                         n.marginTop,
                         n.marginBottom,
                         n.outerMargin,
                         n.outerMarginLeft,
                         n.outerMarginRight,
                         n.outerMarginTop,
                         n.outerMarginBottom,
                         n.minWidth,
                         n.maxWidth,
                         n.minHeight,
                         n.maxHeight,
                         n.width,
                         n.height,
                         n.x,
                         n.y,
                         n.zIndex,
                         n.spacing};
    }

    Widget& find(const std::string& id) {
        Widget* widget = findWidget(*wizard, id);
        if (!widget)
            throw std::runtime_error("the wizard has no widget " + id);
        return *widget;
    }

    // What a widget's style update asks of the rule set.
    std::int64_t styleUpdate(const IStyledWidget& widget) {
        const StyleNames& n = StyleNames::get();
        manager->resolvedStyle(widget).refresh(widget, sheet);
        std::int64_t sum = 0;
        for (InternedName property : intProperties)
            sum += StyleValue::toInt(sheet->getProperty(widget, property)).value_or(0);
        sum += StyleValue::toBool(sheet->getProperty(widget, n.drawForeground)).value_or(false);
        sum +=
            StyleValue::toBool(sheet->getProperty(widget, n.pictureIncludesMargin)).value_or(false);
        if (auto picture = StyleValue::toPicture(sheet->getProperty(widget, n.picture)))
            if (*picture)
                if (auto one = (*picture)->get(1.0f))
                    sum += one->frameSize().y;
        return sum;
    }

    ToolkitScope toolkit;
    ManagerContainer* manager = nullptr;
    StyleSheet* sheet = nullptr;
    std::shared_ptr<UpdateWizardMainWidget> wizard;
    Pane pane;
    std::vector<Widget*> widgets;
    std::vector<InternedName> intProperties;
};

Wizard& wizard() {
    static Wizard instance;
    return instance;
}

void refreshAll(benchmark::State& state, bool cold) {
    Wizard& w = wizard();
    for (Widget* widget : w.widgets)
        w.styleUpdate(*widget);
    for (auto _ : state) {
        if (cold)
            w.sheet->clearStaticMatches();
        std::int64_t sum = 0;
        for (Widget* widget : w.widgets)
            sum += w.styleUpdate(*widget);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["widgets"] = double(w.widgets.size());
}

void BM_FullStyleRefresh(benchmark::State& state) {
    refreshAll(state, false);
}
void BM_FullStyleRefreshCold(benchmark::State& state) {
    refreshAll(state, true);
}

// The action button's text colour: four state rules to pass over before the
// plain one answers. The info panel's width: the first candidate answers.
struct tQuery {
    const char* widget;
    const char* property;
};
const tQuery kButtonColour{"FirmwareUpdaterButtonAction", "foreground-color"};
const tQuery kPanelWidth{"FirmwareUpdaterInfoPanel", "width"};

void getPropertyWarm(benchmark::State& state, const tQuery& query) {
    Wizard& w = wizard();
    Widget& widget = w.find(query.widget);
    const InternedName property(query.property);
    if (!w.sheet->getProperty(widget, property))
        state.SkipWithError("no value");
    for (auto _ : state) {
        benchmark::DoNotOptimize(w.sheet->getProperty(widget, property));
        benchmark::ClobberMemory();
    }
}

// The same query while the widget's states change at every call (pointer
// over, pointer away): the candidates are walked each time.
void getPropertyStatesChanging(benchmark::State& state, const tQuery& query) {
    Wizard& w = wizard();
    Widget& real = w.find(query.widget);
    WithStates widget(real, real.styleStates());
    const InternedName property(query.property);
    const std::uint32_t normal = widget.styleStates();
    const std::uint32_t over = normal | (1u << StyleNames::eOver);
    bool flip = false;
    for (auto _ : state) {
        widget.setStates((flip = !flip) ? over : normal);
        benchmark::DoNotOptimize(w.sheet->getProperty(widget, property));
        benchmark::ClobberMemory();
    }
}

// A widget's values in a plain hash map, as if styles were resolved once
// into one map per widget.
void hashMapLookup(benchmark::State& state, const tQuery& query) {
    Wizard& w = wizard();
    Widget& widget = w.find(query.widget);
    std::unordered_map<InternedName, StyleParser::tPropertyValue> values;
    for (InternedName property : w.intProperties)
        values[property] = StyleParser::tPropertyValue(std::int32_t(1), Property::eNone);
    for (int slot = 0; slot < StyleNames::kColorSlotCount; ++slot)
        values[StyleNames::get().colorSlots[std::size_t(slot)]] =
            StyleParser::tPropertyValue(std::uint32_t(0xFF000000), Property::eColor);
    const InternedName property(query.property);
    if (const auto* value = w.sheet->getProperty(widget, property))
        values[property] = *value;
    for (auto _ : state) {
        auto it = values.find(property);
        benchmark::DoNotOptimize(it == values.end() ? nullptr : &it->second);
        benchmark::ClobberMemory();
    }
}

void BM_GetPropertyWarmButtonColour(benchmark::State& s) {
    getPropertyWarm(s, kButtonColour);
}
void BM_HashMapLookupButtonColour(benchmark::State& s) {
    hashMapLookup(s, kButtonColour);
}
void BM_GetPropertyStatesChangingButtonColour(benchmark::State& s) {
    getPropertyStatesChanging(s, kButtonColour);
}
void BM_GetPropertyWarmPanelWidth(benchmark::State& s) {
    getPropertyWarm(s, kPanelWidth);
}
void BM_HashMapLookupPanelWidth(benchmark::State& s) {
    hashMapLookup(s, kPanelWidth);
}

BENCHMARK(BM_FullStyleRefresh)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullStyleRefreshCold)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetPropertyWarmButtonColour);
BENCHMARK(BM_HashMapLookupButtonColour);
BENCHMARK(BM_GetPropertyStatesChangingButtonColour);
BENCHMARK(BM_GetPropertyWarmPanelWidth);
BENCHMARK(BM_HashMapLookupPanelWidth);

} // namespace

int main(int argc, char** argv) {
    return Bench::runWithRatios(
        argc, argv,
        {{"BM_GetPropertyWarmButtonColour", "BM_HashMapLookupButtonColour"},
         {"BM_GetPropertyStatesChangingButtonColour", "BM_HashMapLookupButtonColour"},
         {"BM_GetPropertyWarmPanelWidth", "BM_HashMapLookupPanelWidth"}});
}
