#pragma once
// The retained UI tree: a Widget is one element of a window layout, with a rect transform and the
// optional parts a layout file gives it (image, text, button, toggle, scroll view, layout group, layout
// element, content-size fitter, alpha group). The toolkit lays the tree out in UI units (origin at the
// bottom-left of the canvas, y up) from the host's text metrics, emits the host UI layer's draw commands
// and answers the hit test; nothing here draws or knows SDL.
//
// Sections: rect transform; parts; Widget; the layout pass (UILayout), drawing, hit testing.
#include "host/Math.h"
#include "host/UiLayer.h"

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Tindra::UI {

using Host::Color;
using Host::Rect;
using Host::Vec2;

// --- rect transform ------------------------------------------------------------------------------------

// Anchors are fractions of the parent's rectangle; the pivot is a fraction of the element's own. With
// both anchors at one point, sizeDelta is the size; with stretched anchors it is what is added to the
// anchored span. offsetMin/offsetMax are the lower-left and upper-right corners relative to the anchors.
struct RectTransform
{
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100, 100};
    Vec2 scale{1, 1};

    Vec2 OffsetMin() const
    {
        return {anchoredPosition.x - sizeDelta.x * pivot.x, anchoredPosition.y - sizeDelta.y * pivot.y};
    }
    Vec2 OffsetMax() const
    {
        return {anchoredPosition.x + sizeDelta.x * (1 - pivot.x), anchoredPosition.y + sizeDelta.y * (1 - pivot.y)};
    }
    void SetOffsetMin(Vec2 v);
    void SetOffsetMax(Vec2 v);
    void Stretch() { anchorMin = {0, 0}, anchorMax = {1, 1}, anchoredPosition = {}, sizeDelta = {}; }
    // The element's rectangle inside a parent rectangle (same space).
    Rect Resolve(const Rect& parent) const;
};

// --- parts ---------------------------------------------------------------------------------------------

enum class WidgetKind
{
    Panel, // a container, with or without a background image
    Image,
    Label,
    Button,
    Toggle,
    Scroll
};
const char* KindName(WidgetKind kind);

struct ImagePart
{
    std::string picture = "ui/white"; // a host picture id ("ui/panel", "ui/icon/close" ...)
    Color color{};
    bool sliced = false;
    bool raycast = false; // catches taps (a panel that shields what lies under it)
};

enum class TextOverflow
{
    Wrap,    // break between words, then ellipsise the last line that fits
    Ellipsis // one line, cut with "…"
};

struct TextPart
{
    std::string text;   // as shown, after localisation
    std::string term;   // localisation term; when set, text follows the language
    float minSize = 24; // UI units (em); best fit shrinks from maxSize down to minSize
    float maxSize = 40;
    float capSize = std::numeric_limits<float>::infinity(); // UIMinTextSize's shared ceiling
    Color color{};
    bool bold = false;
    Host::UiTextAlign align = Host::UiTextAlign::Center;
    TextOverflow overflow = TextOverflow::Wrap;
    // The first line of the text and every line after an empty one is drawn bold: a section's heading in
    // a long text. Headings are short, so they are wrapped at the regular width.
    bool boldHeadings = false;

    // Layout results.
    float fittedSize = 0;
    std::vector<std::string> lines;
    float lineHeight = 0; // UI units

    // What the results above were fitted from, and the wraps the layout groups asked for: a label whose
    // text, sizes, box and metrics are unchanged is not measured again on the next frame.
    struct FitKey
    {
        std::string text;
        float top = 0, minSize = 0, width = 0, height = 0, pixelsPerUnit = 0;
        bool bold = false;
        TextOverflow overflow = TextOverflow::Wrap;
        const Host::ITextMetrics* metrics = nullptr;
        bool operator==(const FitKey&) const = default;
    };
    std::optional<FitKey> fittedFor;
    struct Measured
    {
        float size = 0, width = 0, pixelsPerUnit = 0;
        bool bold = false, wrap = true;
        const Host::ITextMetrics* metrics = nullptr;
        size_t lineCount = 0;
        float widest = 0, lineHeight = 0; // UI units
    };
    mutable std::string measuredText; // the text the entries below belong to
    mutable std::vector<Measured> measured;
};

struct TintStates
{
    Color normal{1, 1, 1, 1};
    Color highlighted{0.95f, 0.95f, 0.95f, 1};
    Color pressed{0.78f, 0.78f, 0.78f, 1};
    Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
};

struct ButtonPart
{
    TintStates tints;
    bool interactable = true;
    bool tintChildren = false; // UIColorTintButton: every graphic under it takes the tint
    std::function<void()> onClick;
    // Visual state, kept by the event system.
    bool pressed = false, hovered = false;
};

struct TogglePart
{
    bool on = false;
    bool interactable = true;
    std::string group;          // toggles of one group in one window: switching one on switches the others off
    bool allowSwitchOff = true; // in a group: whether tapping the one that is on switches it off
    Color onColor{};
    Color offColor{};
    Color knobColor{};
    // A tab (one of a segmented row) instead of a switch: its own image takes onColor or offColor and the
    // labels under it onTextColor or offTextColor.
    bool tab = false;
    Color onTextColor{1, 1, 1, 1};
    Color offTextColor{0, 0, 0, 1};
    std::function<void(bool)> onChanged;
    bool pressed = false;
};

struct ScrollPart
{
    bool vertical = true;
    bool horizontal = false;
    bool inertia = true;
    bool elastic = true;
    float decelerationRate = 0.135f; // velocity kept after one second
    float elasticity = 0.1f;         // seconds to come back from beyond an end
    bool scrollbar = true;
    Color scrollbarColor{1, 1, 1, 0.5f};
    // State.
    Vec2 offset{};   // how far the content is moved (x left, y up), UI units
    Vec2 velocity{}; // UI units per second
    bool dragging = false;
    Vec2 dragStartOffset{};
    Vec2 dragStartPointer{};
    Vec2 lastPointer{};
    // Layout results: the content's unscrolled rectangle and the viewport, in the scroll view's space.
    Rect contentBase, viewport;
    // Offsets between which the content is in bounds (computed in the layout pass).
    Vec2 minOffset{}, maxOffset{};
};

enum class LayoutDirection
{
    Horizontal,
    Vertical
};

struct LayoutGroupPart
{
    LayoutDirection direction = LayoutDirection::Vertical;
    float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
    float spacing = 0;
    Vec2 childAlignment{0.5f, 1.f};                 // where the children sit in the free space (x 0 left, y 1 top)
    bool controlWidth = true, controlHeight = true; // set the children's size from their preferred size
    bool expandWidth = true, expandHeight = false;  // share the free space among flexible children
};

struct LayoutElementPart
{
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;
    bool ignoreLayout = false;
};

struct SizeFitterPart
{
    bool horizontal = false; // width becomes the preferred width
    bool vertical = false;   // height becomes the preferred height
};

struct AlphaGroupPart
{
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

// Which content-area follower this element is (UIContentAnchors / UIHeightChangeWithContent).
enum class ContentAnchor
{
    None = -1,
    Top = 0,
    Bottom = 1,
    Left = 2,
    Right = 3
};

// --- Widget --------------------------------------------------------------------------------------------

class Widget
{
  public:
    explicit Widget(std::string name = {}, WidgetKind kind = WidgetKind::Panel);
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    std::string name;
    WidgetKind kind;
    bool active = true;
    RectTransform rt;
    std::optional<ImagePart> image;
    std::optional<TextPart> text;
    std::optional<ButtonPart> button;
    std::optional<TogglePart> toggle;
    std::optional<ScrollPart> scroll;
    std::optional<LayoutGroupPart> layoutGroup;
    std::optional<LayoutElementPart> layoutElement;
    std::optional<SizeFitterPart> fitter;
    std::optional<AlphaGroupPart> group;
    std::function<void()> onTap; // a tap on a raycast image (the backdrop)
    ContentAnchor contentAnchor = ContentAnchor::None;
    bool inRightUseOnlyMax = false;
    std::optional<bool> heightWithContent; // UIHeightChangeWithContent: isMoveVithContent

    Widget* Parent() const { return _parent; }
    const std::vector<std::unique_ptr<Widget>>& Children() const { return _children; }
    Widget& Add(std::unique_ptr<Widget> child);
    Widget& Add(std::string childName, WidgetKind childKind = WidgetKind::Panel);
    std::unique_ptr<Widget> Remove(Widget& child);
    void MoveToFront(Widget& child); // drawn last among its siblings

    // "Panel/Buttons/Ok": names of descendants, one level per segment; null when any is missing.
    Widget* Find(const std::string& path);
    const Widget* Find(const std::string& path) const;
    // Names from (not including) `root` down to this widget, joined with '/'.
    std::string PathFrom(const Widget* root) const;

    bool ActiveInHierarchy() const;
    // Through every alpha group on the way up.
    float EffectiveAlpha() const;
    bool EffectiveInteractable() const;
    bool BlocksRaycasts() const;
    // A widget that takes a press itself (a button, toggle, scroll view, tap handler or raycast image).
    bool IsRaycastTarget() const;

    // Layout results: the world rectangle in canvas units and the clip (scroll viewports) it lies in.
    Rect worldRect;
    Rect clip;
    bool clipped = false;
    Rect localRect;                 // in the parent's unscaled space
    std::optional<Rect> drivenRect; // set by the parent's layout group for this pass

    void ForEach(const std::function<void(Widget&)>& visit); // pre-order, this included

  private:
    Widget* _parent = nullptr;
    std::vector<std::unique_ptr<Widget>> _children;
};

// --- layout, drawing, hit test -------------------------------------------------------------------------

class UILayout
{
  public:
    // Lays out the tree under `root`, which fills `canvas` (UI units). `pixelsPerUnit` is the canvas
    // scale factor, used to measure text at the pixel size it will be drawn.
    static void Run(Widget& root, Rect canvas, float pixelsPerUnit);

    static float PreferredWidth(const Widget& w, float pixelsPerUnit);
    static float PreferredHeight(const Widget& w, float width, float pixelsPerUnit);
    static float MinHeight(const Widget& w, float width, float pixelsPerUnit);

    // Fits a text into a box: the largest size from maxSize (capped by capSize) down to minSize at which
    // the wrapped lines fit; below minSize nothing shrinks further: the lines that fit are kept and the
    // last is ellipsised. Results go into the part.
    static void FitText(TextPart& text, float boxWidth, float boxHeight, float pixelsPerUnit);
    // The lines of a text wrapped at a width (UI units) at a size; explicit line breaks are kept.
    static std::vector<std::string> Wrap(const std::string& text, float size, bool bold, float width,
                                         float pixelsPerUnit);
    static float LineWidth(const std::string& line, float size, bool bold, float pixelsPerUnit);

    // Draw commands for the tree, in screen pixels from the top-left of a screen `screenHeightPixels` tall.
    static void Emit(const Widget& root, float pixelsPerUnit, float screenHeightPixels,
                     std::vector<Host::UiDrawCommand>& out);

    // The topmost raycast target under a point (canvas units), honouring active flags, alpha groups'
    // hit-testing and clip rectangles; null when the point lies over no UI element.
    static Widget* HitTest(Widget& root, Vec2 point);
};

// The colour of a tint state multiplied in, component by component.
Color Multiply(Color a, Color b);

} // namespace Tindra::UI
