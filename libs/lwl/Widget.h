#pragma once
// The base of every widget of the toolkit: a node of the widget tree that
// lives in a Pane. A widget owns its children through shared owners (in
// insertion order) and knows its parent by a plain pointer; it carries its
// geometry (position relative to the parent's content origin, size with
// limits, inner and outer margins), its style identity (type, id, class,
// attributes) and a word of flags. Changes are not applied at once: they mark
// the widget and ask the pane for an update pass, which attaches widgets,
// applies styles, lays out and collects the damage to repaint (Pane.h).
//
// Subclasses override the virtual operations below: painting, layout of the
// children, mouse, wheel, key and timer handling, the style update.
//
// Drag-and-drop: a widget takes drops through the drop handlers of its
// DragDropEventTarget base (addDropHandler, addTypedDropHandler); the pane
// offers a drag moving over the window to the widget under the pointer and
// then to its ancestors. A widget that can be dragged overrides mayStartDrag
// and startDrag (DragDropSource): the pane hands it each mouse event first,
// and startDrag runs the drag through UIA::IDragDropDelegate::current().
// Everything runs on the user-interface thread.
#include "gp/Point.h"
#include "gp/Rect.h"
#include "gp/region/Region.h"
#include "lwl/style/IStyledWidget.h"
#include "lwl/style/InternedName.h"
#include "lwl/style/StyleParser.h"
#include "uia/clipboard/DragDropEventTarget.h"
#include "uia/clipboard/DragDropSource.h"
#include "uia/loop/MouseEventData.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Lumo::UIA {
class Font;
}

namespace Lumo::Lwl {

class LazyPicture;
class PaintContext;
class Pane;
class ResolvedStyle;

class Widget : public UIA::DragDropEventTarget,
               public UIA::DragDropSource,
               public IStyledWidget,
               public std::enable_shared_from_this<Widget> {
public:
    // Flag bits.
    static constexpr std::uint32_t kShown = 0x1;
    static constexpr std::uint32_t kAttached = 0x2;
    static constexpr std::uint32_t kParentShown = 0x4;
    static constexpr std::uint32_t kPaints = 0x8;
    static constexpr std::uint32_t kEnabled = 0x10;
    static constexpr std::uint32_t kParentEnabled = 0x20;
    static constexpr std::uint32_t kSelected = 0x40;
    static constexpr std::uint32_t kRepaintOnHover = 0x80;
    static constexpr std::uint32_t kTakesFocusKeys = 0x100;
    static constexpr std::uint32_t kReleaseAnywhere = 0x200;
    static constexpr std::uint32_t kTakesInputKeys = 0x400;
    static constexpr std::uint32_t kFixedPosition = 0x800;
    static constexpr std::uint32_t kPaneUpdates = 0x1000;
    static constexpr std::uint32_t kPaintBeforeChildren = 0x2000;
    static constexpr std::uint32_t kPaintAfterChildren = 0x4000;
    static constexpr std::uint32_t kPositionRecomputed = 0x8000 | 0x200000;
    static constexpr std::uint32_t kStyleOutOfDate = 0x80000;
    static constexpr std::uint32_t kInitialFlags = 0x8303D;

    // Widget-level mouse codes; b is the button (1 left, 2 right, 4 middle).
    static constexpr std::uint32_t kMousePress = 100001;       // + b
    static constexpr std::uint32_t kMouseRelease = 100007;     // + b
    static constexpr std::uint32_t kMouseClick = 100013;       // + b
    static constexpr std::uint32_t kMouseDoubleClick = 100019; // + b
    static constexpr std::uint32_t kMouseDrag = 100025;        // + b
    static constexpr std::uint32_t kMouseMove = 1002;
    static constexpr std::uint32_t kMouseEntered = 1004;
    static constexpr std::uint32_t kMouseLeft = 1005;

    static constexpr std::int32_t kDefaultMinimumSize = 18;

    struct tMargins {
        std::int32_t left = 0, top = 0, right = 0, bottom = 0;
        friend bool operator==(const tMargins&, const tMargins&) = default;
    };

    Widget();
    // Leaves the pane (its timers and pointers to this widget go) and the
    // style caches, which are keyed by address.
    ~Widget() override;
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    // --- Virtual operations ------------------------------------------------
    // The drag-and-drop events (kDragOver, kDrop, kDragLeave,
    // kDragSourceDone) go to the drop handlers (DragDropEventTarget, whose
    // onNotification also takes the leave of a drag the widget listens to);
    // others are not handled. While the handlers of a drop run, its point is
    // the widget's own (it arrives in window coordinates); a drag-over comes
    // from the pane with the local point already.
    bool handleEvent(std::uint32_t type, void* data) override;
    // IStyledWidget: typeName stays abstract here.
    InternedName id() const override { return m_id; }
    InternedName styleClass() const override { return m_class; }
    const IStyledWidget* styleParent() const override { return m_parent; }
    const std::string* ownAttribute(InternedName name) const override;
    std::uint32_t styleStates() const override;
    bool isInPane() const override { return m_pane != nullptr; }
    StyleSheet* paneStyleSheet() const override;

    virtual bool isDormant() const { return false; }
    virtual void onAttachedChanged(bool /*attached*/) {}
    // Places the children; called by the update pass when the geometry of
    // this widget changed or a child asked for a new layout.
    virtual void layoutChildren() {}
    virtual void onPaneChanged(bool /*inPane*/) {}
    // Draws the widget in its own coordinates (the context's origin is the
    // widget's top-left corner), in the context's mode.
    virtual void paint(PaintContext& /*context*/) {}
    // Asked during hit testing, with whether the point lies inside the
    // clip rectangle and the window event; true takes the event at once,
    // whatever lies above.
    virtual bool interceptsMouse(bool /*inside*/, std::uint32_t /*code*/, const void* /*data*/) {
        return false;
    }
    virtual bool onMouseEvent(std::uint32_t /*code*/, const UIA::MouseEventData& /*data*/) {
        return false;
    }
    // Whole wheel notches along an axis (0 vertical, 1 horizontal); the base
    // passes them to the parent.
    virtual void onWheel(const UIA::MouseEventData& data, int axis);
    // Key events 1100 to 1199 with their window record; true when handled.
    virtual bool onKey(std::uint32_t /*code*/, const void* /*data*/) { return false; }
    // The timer requested with setTimer ran out.
    virtual void onTimer() {}
    // Reads the style: margins, limits, size from the picture, position,
    // z-index, painting order (WidgetStyle.cpp).
    virtual void updateStyle();
    // Called at the end of each update pass that reaches the widget.
    virtual void onLayout() {}
    virtual void setWidth(std::int32_t width) { setSize(width, m_size.y); }
    virtual void setHeight(std::int32_t height) { setSize(m_size.x, height); }
    // The area the widget answers the mouse in, in pane coordinates: its
    // clip rectangle while it is effectively shown. False when empty.
    virtual bool hitRegion(GP::Region& out) const;

    // --- Tree --------------------------------------------------------------
    // Sets the child's id, takes it from a previous parent, moves it (and its
    // subtree) to this widget's pane with styles out of date, appends it and
    // requests a repaint.
    void addChild(std::shared_ptr<Widget> child, const std::string& id);
    void removeChild(Widget& child);
    const std::vector<std::shared_ptr<Widget>>& children() const { return m_children; }
    Widget* parent() const { return m_parent; }
    Pane* pane() const { return m_pane; }
    // Sets the class (when given), the minimum size 18 × 18 and the size to
    // it, and marks this widget and its subtree style out of date.
    void initialise(const std::optional<std::string>& styleClass = std::nullopt);
    void setStyleClass(const std::string& styleClass);
    void setAttribute(const std::string& name, const std::string& value);
    // The own attribute, or null.
    const std::string* attribute(const std::string& name) const;

    // --- Flags -------------------------------------------------------------
    std::uint32_t flags() const { return m_flags; }
    bool hasFlags(std::uint32_t bits) const { return (m_flags & bits) == bits; }
    // Sets or clears flags that carry no further behaviour (hover repaint,
    // key handling, release anywhere).
    void setFlag(std::uint32_t bit, bool on);
    void setVisible(bool visible);
    bool isVisible() const { return m_flags & kShown; }
    // Shown, and every ancestor shown (as of the last update pass).
    bool isEffectivelyShown() const { return hasFlags(kShown | kParentShown); }
    void setEnabled(bool enabled);
    bool isEffectivelyEnabled() const { return hasFlags(kEnabled | kParentEnabled); }
    void setSelected(bool selected);
    bool isSelected() const { return m_flags & kSelected; }
    // Excluded from the parent's layout and painting (an overlay paints it).
    void setFloating(bool floating);
    bool isFloating() const { return m_floating; }
    // Keeps the position where it is set, out of the bar's arrangement.
    void setFixedPosition(bool fixed);

    // --- Geometry ----------------------------------------------------------
    // Limits the size to the minimum and (when not 0) the maximum; a change
    // asks the parent to lay out again (or, for a fixed or floating widget,
    // repaints its old area).
    void setSize(std::int32_t width, std::int32_t height);
    GP::Point size() const { return m_size; }
    std::int32_t width() const { return m_size.x; }
    std::int32_t height() const { return m_size.y; }
    void setPosition(std::int32_t x, std::int32_t y);
    GP::Point position() const { return m_position; }
    // Pane coordinates of the top-left corner (as of the last update pass).
    GP::Point absolutePosition() const { return m_absolute; }
    // The widget's rectangle in pane coordinates.
    GP::Rect absoluteRect() const;
    // Visible part in pane coordinates, set by the update pass.
    const GP::Rect& clipRect() const { return m_clip; }
    void setZIndex(std::int32_t z);
    std::int32_t zIndex() const { return m_zIndex; }
    void setMinimumSize(std::int32_t width, std::int32_t height);
    void setMaximumSize(std::int32_t width, std::int32_t height);
    GP::Point minimumSize() const { return m_minSize; }
    GP::Point maximumSize() const { return m_maxSize; }
    void setMargins(const tMargins& margins);
    const tMargins& margins() const { return m_margins; }
    void setOuterMargins(const tMargins& margins);
    const tMargins& outerMargins() const { return m_outerMargins; }

    // --- Timers ------------------------------------------------------------
    // onTimer runs after that many pane ticks (while the widget is shown);
    // 0 cancels. Outside a pane the count waits for the widget's attachment.
    void setTimer(std::int32_t ticks);
    std::int32_t timerCount() const;

    // --- Requests ----------------------------------------------------------
    // Recompute the position and repaint in the next update pass.
    void requestUpdate();
    // Arrange the children again in the next update pass.
    void requestLayout();
    // Repaint the visible area.
    void repaint();

    // --- Style -------------------------------------------------------------
    // The value of a property for this widget now, or null (none outside a
    // pane).
    const StyleParser::tPropertyValue* styleValue(InternedName property) const;
    std::optional<std::int32_t> styleInt(InternedName property) const;
    std::optional<bool> styleBool(InternedName property) const;
    std::optional<std::string> styleText(InternedName property) const;
    // The colour, or the default when the style gives none; given tells.
    std::uint32_t getColor(InternedName property, std::uint32_t defaultColour,
                           bool* given = nullptr) const;
    // The style's font, or the toolkit's default font; null when neither
    // can be made.
    UIA::Font* getFont() const;
    // The resolved style record, refreshed at each style update; null
    // outside a pane or before the toolkit is started.
    ResolvedStyle* resolvedStyle() const;
    void markStyleOutOfDate();

protected:
    // Subclasses read their own style properties through these.
    std::optional<std::shared_ptr<LazyPicture>> stylePicture(InternedName property) const;

private:
    friend class Pane;

    // Update pass (WidgetUpdate.cpp).
    void updateTree(const GP::Rect& parentClip, bool parentRecomputed);
    void attachTo(Pane& pane);
    void detachFromPane();
    void rebuildPaintOrder();
    void rebuildChildRegion();
    void applyTimerToPane();
    // Painting and hit testing (WidgetPaint.cpp).
    void paintTree(PaintContext& context);
    Widget* hitTest(GP::Point point, std::uint32_t code, const void* data);

    // Tree helpers (Widget.cpp).
    void setPaneRecursive(Pane* pane);
    void forEachInSubtree(const std::function<void(Widget&)>& visit);
    void forgetStyles();
    void deriveParentFlags();
    void addDamage(const GP::Rect& rect);
    // The picture size rules of the style update (WidgetStyle.cpp).
    void applyPictureSize();

    InternedName m_id;
    Widget* m_parent = nullptr;
    std::vector<std::shared_ptr<Widget>> m_children;
    Pane* m_pane = nullptr;
    GP::Point m_position;
    GP::Point m_absolute;
    std::int32_t m_zIndex = 0;
    std::vector<Widget*> m_paintOrder;
    bool m_paintOrderValid = false;
    GP::Point m_size;
    GP::Point m_minSize;
    GP::Point m_maxSize; // 0: no limit
    tMargins m_margins;
    tMargins m_outerMargins;
    GP::Rect m_clip;
    InternedName m_class;
    std::map<InternedName, std::string> m_attributes;
    // A timer request made while not attached, handed to the pane later.
    std::int32_t m_timerCount = 0;
    bool m_timerPending = false;
    std::uint32_t m_flags = kInitialFlags;
    bool m_floating = false;
    bool m_geometryChanged = true;
    bool m_layoutRequested = false;
    GP::Region m_childRegion;
};

} // namespace Lumo::Lwl
