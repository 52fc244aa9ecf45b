/*
 * Sizes, places, draws and hit-tests a tree of widgets. UILayout::Run walks it from parent to
 * child: a node settles its rectangle in unscaled space, maps it to canvas space, fits its text,
 * then hands rectangles to its children through drivenRect. Layout groups and fitters ask for
 * preferred sizes beforehand, and the text measurements behind these are cached on the text part.
 * Emit and HitTest calculate no layout; they read worldRect, clip and the fitted lines, so Run has
 * to come before them whenever the tree has changed. Emit visits children in order and HitTest in
 * reverse, so what is drawn last is hit first.
 */
#include "ui/Widget.h"

#include "host/UiLayer.h"

#include <algorithm>
#include <cmath>

namespace Tindra::UI {

namespace {

// Maps a point of a widget's unscaled space to canvas space: o + p × s (the widgets' scales about their
// pivots, accumulated down the tree).
struct Affine
{
    Vec2 o{0, 0};
    Vec2 s{1, 1};
    Vec2 Apply(Vec2 p) const { return {o.x + p.x * s.x, o.y + p.y * s.y}; }
    Rect Apply(const Rect& r) const
    {
        const Vec2 a = Apply(Vec2{r.x, r.y});
        return {a.x, a.y, r.width * s.x, r.height * s.y};
    }
};

Rect Intersect(const Rect& a, const Rect& b)
{
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// A child that fails this takes neither room nor spacing in its group. One that is active but
// ignores the layout is still laid out by LayoutNode, from its own anchors.
bool InLayout(const Widget& w)
{
    return w.active && !(w.layoutElement && w.layoutElement->ignoreLayout);
}

// The minimum wins over the cap: with sizes 24 to 40, a cap of 30 gives 30, but a cap of 10 gives
// 24. The default infinite cap leaves maxSize in charge.
float TextSizeCap(const TextPart& t)
{
    return std::max(t.minSize, std::min(t.maxSize, t.capSize));
}

const std::string Ellipsis = "\xE2\x80\xA6"; // …

// Drops whole code points from the end until the line plus "…" fits.
std::string Ellipsise(std::string line, float size, bool bold, float width, float ppu)
{
    // A line that fits comes back unchanged, without an ellipsis.
    if (UILayout::LineWidth(line, size, bold, ppu) <= width)
        return line;
    while (!line.empty()) {
        line.pop_back();
        while (!line.empty() && (static_cast<unsigned char>(line.back()) & 0xC0) == 0x80)
            line.pop_back();
        if (!line.empty() && (static_cast<unsigned char>(line.back()) & 0xC0) == 0xC0)
            line.pop_back();
        // Spaces at the cut go too, so the ellipsis follows the last word directly.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        if (UILayout::LineWidth(line + Ellipsis, size, bold, ppu) <= width)
            return line + Ellipsis;
    }
    // Reached when not even the ellipsis fits; it is returned anyway, so the result can be wider
    // than the width asked for.
    return Ellipsis;
}

void LayoutChildrenOfGroup(Widget& w, const Rect& inner, float ppu);
void LayoutNode(Widget& w, const Rect& parentLocal, const Affine& toCanvas, const Rect* clip, float ppu);

} // namespace

// --- rect transform ------------------------------------------------------------------------------------

void RectTransform::SetOffsetMin(Vec2 v)
{
    // The upper-right corner is read before the fields change, because it is computed from them,
    // and it stays put. With pivot 0.5, position 0 and size 100, the corners are -50 and 50;
    // setting the minimum to -70 gives size 120 and position -10, and the maximum is still -10 +
    // 60 = 50.
    const Vec2 max = OffsetMax();
    sizeDelta = {max.x - v.x, max.y - v.y};
    anchoredPosition = {v.x + sizeDelta.x * pivot.x, v.y + sizeDelta.y * pivot.y};
}

void RectTransform::SetOffsetMax(Vec2 v)
{
    // Here the lower-left corner is the one that stays, so it must be read before sizeDelta is
    // overwritten.
    const Vec2 min = OffsetMin();
    sizeDelta = {v.x - min.x, v.y - min.y};
    anchoredPosition = {min.x + sizeDelta.x * pivot.x, min.y + sizeDelta.y * pivot.y};
}

// Each corner is its anchor point plus its offset. With anchors 0 and 1 in a parent 200 wide and
// offsets 10 and -10, x is 10 and the width (200 - 10) - 10 = 180. Scale plays no part here;
// LayoutNode applies it later.
Rect RectTransform::Resolve(const Rect& parent) const
{
    const float ax0 = parent.x + anchorMin.x * parent.width, ax1 = parent.x + anchorMax.x * parent.width;
    const float ay0 = parent.y + anchorMin.y * parent.height, ay1 = parent.y + anchorMax.y * parent.height;
    const Vec2 min = OffsetMin(), max = OffsetMax();
    return {ax0 + min.x, ay0 + min.y, (ax1 + max.x) - (ax0 + min.x), (ay1 + max.y) - (ay0 + min.y)};
}

const char* KindName(WidgetKind kind)
{
    switch (kind) {
    case WidgetKind::Panel:
        return "panel";
    case WidgetKind::Image:
        return "image";
    case WidgetKind::Label:
        return "label";
    case WidgetKind::Button:
        return "button";
    case WidgetKind::Toggle:
        return "toggle";
    case WidgetKind::Scroll:
        return "scroll";
    }
    // Catches a value outside the enumerators, which would otherwise run off the end of the
    // function.
    return "panel";
}

Color Multiply(Color a, Color b)
{
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// --- Widget --------------------------------------------------------------------------------------------

Widget::Widget(std::string name_, WidgetKind kind_) : name(std::move(name_)), kind(kind_) {}

// Takes ownership; the child must not be null. The returned reference survives later additions,
// because the vector holds pointers and growing it doesn't move the widgets.
Widget& Widget::Add(std::unique_ptr<Widget> child)
{
    child->_parent = this;
    _children.push_back(std::move(child));
    return *_children.back();
}

Widget& Widget::Add(std::string childName, WidgetKind childKind)
{
    return Add(std::make_unique<Widget>(std::move(childName), childKind));
}

// Looks at direct children and hands ownership to the caller; a widget that isn't a direct child
// gives null. Dropping the result destroys the widget and its subtree.
std::unique_ptr<Widget> Widget::Remove(Widget& child)
{
    for (auto it = _children.begin(); it != _children.end(); ++it)
        if (it->get() == &child) {
            // Moved out first, since erasing the slot while it still owned the widget would
            // destroy it.
            std::unique_ptr<Widget> owned = std::move(*it);
            _children.erase(it);
            owned->_parent = nullptr;
            return owned;
        }
    return nullptr;
}

// The order of the children means more than drawing: the last is also hit first, a layout group
// places children in this order, and a scroll view takes its first active child as the content.
// Moving a widget can therefore change the layout. A widget that isn't a direct child is ignored.
void Widget::MoveToFront(Widget& child)
{
    for (auto it = _children.begin(); it != _children.end(); ++it)
        if (it->get() == &child) {
            std::unique_ptr<Widget> owned = std::move(*it);
            _children.erase(it);
            _children.push_back(std::move(owned));
            return;
        }
}

Widget* Widget::Find(const std::string& path)
{
    return const_cast<Widget*>(static_cast<const Widget*>(this)->Find(path));
}

// Takes the first child with a matching name at each level and doesn't go back: with two siblings
// "A", "A/B" is null if only the second has a "B". Inactive widgets are found too.
const Widget* Widget::Find(const std::string& path) const
{
    const Widget* at = this;
    size_t start = 0;
    while (at && start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string segment = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Widget* next = nullptr;
        for (const auto& c : at->_children)
            if (c->name == segment) {
                next = c.get();
                break;
            }
        at = next;
        if (slash == std::string::npos)
            break;
        // After a trailing slash, start equals the path's length and one more, empty segment is
        // looked up, so "A/" asks for a nameless child of A and not for A itself.
        start = slash + 1;
    }
    return at == this ? nullptr : at;
}

// If root is null or not an ancestor, the walk runs to the top of the tree and the topmost name is
// included. For root itself the path is empty.
std::string Widget::PathFrom(const Widget* root) const
{
    std::string path;
    for (const Widget* at = this; at && at != root; at = at->_parent)
        path = path.empty() ? at->name : at->name + "/" + path;
    return path;
}

bool Widget::ActiveInHierarchy() const
{
    for (const Widget* at = this; at; at = at->_parent)
        if (!at->active)
            return false;
    return true;
}

// Nested groups multiply: 0.5 inside 0.5 gives 0.25. Emit doesn't call this but builds the same
// product on its way down.
float Widget::EffectiveAlpha() const
{
    float a = 1;
    for (const Widget* at = this; at; at = at->_parent)
        if (at->group)
            a *= at->group->alpha;
    return a;
}

// One non-interactable group anywhere above switches off everything under it, and a group further
// down can't switch it back on. The button and toggle flags count for this widget alone, not for
// its children.
bool Widget::EffectiveInteractable() const
{
    for (const Widget* at = this; at; at = at->_parent)
        if (at->group && !at->group->interactable)
            return false;
    if (button && !button->interactable)
        return false;
    if (toggle && !toggle->interactable)
        return false;
    return true;
}

bool Widget::BlocksRaycasts() const
{
    for (const Widget* at = this; at; at = at->_parent)
        if (at->group && !at->group->blocksRaycasts)
            return false;
    return true;
}

// Labels and images without the raycast flag are not targets, so a tap on a button's label reaches
// the button.
bool Widget::IsRaycastTarget() const
{
    return button || toggle || scroll || onTap || (image && image->raycast);
}

// The visitor may change the children of the widget it is given, as they are walked afterwards. It
// must not change the list that widget itself sits in, because a loop over that list is running.
void Widget::ForEach(const std::function<void(Widget&)>& visit)
{
    visit(*this);
    for (auto& c : _children)
        c->ForEach(visit);
}

// --- measuring -----------------------------------------------------------------------------------------

float UILayout::LineWidth(const std::string& line, float size, bool bold, float ppu)
{
    // Measured at the pixel size and divided back: size 20 at 2 pixels per unit is measured at 40,
    // and 300 pixels become 150 units. The scale must not be zero.
    return Host::TextMetrics::Get().LineWidth(line, size * ppu, bold) / ppu;
}

// Fills each line greedily, word by word. An empty paragraph yields one empty line, so blank lines
// survive, and a trailing line break adds an empty line at the end.
std::vector<std::string> UILayout::Wrap(const std::string& text, float size, bool bold, float width, float ppu)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        const size_t nl = text.find('\n', start);
        const std::string paragraph = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        std::string line;
        size_t i = 0;
        while (i <= paragraph.size()) {
            size_t space = paragraph.find(' ', i);
            if (space == std::string::npos)
                space = paragraph.size();
            const std::string word = paragraph.substr(i, space - i);
            const std::string candidate = line.empty() ? word : line + " " + word;
            // The first word of a line is accepted whatever its width, so a word wider than the
            // box stands alone and sticks out instead of being split. Callers have to check the
            // widths of the result.
            if (!line.empty() && LineWidth(candidate, size, bold, ppu) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
            i = space + 1;
        }
        lines.push_back(line);
        if (nl == std::string::npos)
            break;
        start = nl + 1;
    }
    return lines;
}

namespace {

// The wrapped line count, widest line and line height of a text at a size and width, remembered on the
// text: the layout groups ask for them on every pass, and wrapping a long text is the costly part.
const TextPart::Measured& MeasureText(const TextPart& t, float size, float width, bool wrap, float ppu)
{
    const Host::ITextMetrics* metrics = &Host::TextMetrics::Get();
    // The entries carry no text of their own, so a change of text must empty the whole list.
    if (t.measuredText != t.text) {
        t.measuredText = t.text;
        t.measured.clear();
    }
    // Floats are compared exactly, which works because an unchanged layout asks with identical
    // values. The metrics' address is part of the match, so switching to another metrics object
    // measures anew.
    for (const TextPart::Measured& m : t.measured)
        if (m.size == size && m.width == width && m.pixelsPerUnit == ppu && m.bold == t.bold &&
            m.wrap == wrap && m.metrics == metrics)
            return m;
    // A few widths per text (its preferred width, its laid-out width, a resize in between) are enough.
    constexpr size_t Kept = 4;
    // The oldest entry makes room. This and the push below shift the elements, so a returned
    // reference holds only until the next measurement of the same text.
    if (t.measured.size() >= Kept)
        t.measured.erase(t.measured.begin());
    TextPart::Measured m{size, width, ppu, t.bold, wrap, metrics};
    const auto lines = wrap ? UILayout::Wrap(t.text, size, t.bold, width, ppu) : std::vector<std::string>{t.text};
    m.lineCount = lines.size();
    for (const std::string& line : lines)
        m.widest = std::max(m.widest, UILayout::LineWidth(line, size, t.bold, ppu));
    m.lineHeight = metrics->LineHeight(size * ppu, t.bold) / ppu;
    t.measured.push_back(m);
    return t.measured.back();
}

} // namespace

// Leaves size, lines and line height on the part for Emit to draw. Both axes must fit for a size
// to be accepted.
void UILayout::FitText(TextPart& t, float boxWidth, float boxHeight, float ppu)
{
    const auto& metrics = Host::TextMetrics::Get();
    const float top = TextSizeCap(t);
    // Everything that influences the result has to be in this key. An input missing from it could
    // change and still leave the old lines in place.
    TextPart::FitKey key{t.text, top, t.minSize, boxWidth, boxHeight, ppu, t.bold, t.overflow, &metrics};
    if (t.fittedFor == key)
        return;
    t.fittedFor = std::move(key);
    // Each attempt overwrites the results on the part, so the last one tried is what remains; on
    // success the function simply returns.
    auto attempt = [&](float size) {
        t.fittedSize = size;
        t.lineHeight = metrics.LineHeight(size * ppu, t.bold) / ppu;
        t.lines = t.overflow == TextOverflow::Wrap ? Wrap(t.text, size, t.bold, boxWidth, ppu)
                                                   : std::vector<std::string>{t.text};
        float widest = 0;
        for (const std::string& line : t.lines)
            widest = std::max(widest, LineWidth(line, size, t.bold, ppu));
        // The small slack keeps float rounding from rejecting a box that was sized to exactly this
        // text.
        return widest <= boxWidth + 0.01f && t.lineHeight * float(t.lines.size()) <= boxHeight + 0.01f;
    };
    // Whole sizes from the top down: the same steps on every backend, so tests and screens agree.
    for (float size = std::floor(top); size >= t.minSize; size -= 1.f)
        if (attempt(size))
            return;
    // Whole steps can miss a fractional minimum: with 24.5 the loop stops after 25. If the top is
    // 24.5 as well, the loop doesn't run at all and this is the first attempt.
    if (attempt(t.minSize))
        return;
    // At the minimum: keep what fits and mark the cut.
    const size_t fit = std::max<size_t>(1, size_t(std::floor((boxHeight + 0.01f) / std::max(0.01f, t.lineHeight))));
    bool cut = false;
    if (t.lines.size() > fit) {
        t.lines.resize(fit);
        cut = true;
    }
    for (size_t i = 0; i < t.lines.size(); ++i) {
        const bool last = i + 1 == t.lines.size();
        if (LineWidth(t.lines[i], t.fittedSize, t.bold, ppu) > boxWidth || (last && cut)) {
            std::string line = t.lines[i];
            // Ellipsise returns a fitting line as it is, so when lines were dropped below this one
            // and there is room, the mark is added here.
            if (last && cut && LineWidth(line + Ellipsis, t.fittedSize, t.bold, ppu) <= boxWidth)
                t.lines[i] = line + Ellipsis;
            else
                t.lines[i] = Ellipsise(line, t.fittedSize, t.bold, boxWidth, ppu);
        }
    }
}

// An explicit preferred width comes first, then the layout group, the text, and last the plain
// sizeDelta. Negative layout element values mean unset, so a minimum of -1 loses every comparison.
float UILayout::PreferredWidth(const Widget& w, float ppu)
{
    if (w.layoutElement && w.layoutElement->preferredWidth >= 0)
        return std::max(w.layoutElement->preferredWidth, w.layoutElement->minWidth);
    float pref = 0;
    if (w.layoutGroup) {
        const LayoutGroupPart& g = *w.layoutGroup;
        float sum = 0, widest = 0;
        int n = 0;
        for (const auto& c : w.Children())
            if (InLayout(*c)) {
                const float cw = PreferredWidth(*c, ppu);
                sum += cw, widest = std::max(widest, cw), ++n;
            }
        // Spacing lies between children, hence n - 1. Children of 80 and 120 with spacing 10 and
        // padding 5 on both sides give 220 in a row and 130 in a column.
        const float inner =
            g.direction == LayoutDirection::Horizontal ? sum + g.spacing * float(std::max(0, n - 1)) : widest;
        pref = g.paddingLeft + g.paddingRight + inner;
    } else if (w.text) {
        // The huge width leaves explicit line breaks as the only breaks. The text is measured at
        // its largest allowed size, and rounding up keeps the box from being a fraction too narrow
        // for it.
        pref = std::ceil(MeasureText(*w.text, TextSizeCap(*w.text), 1e9f, true, ppu).widest);
    } else {
        pref = w.rt.sizeDelta.x;
    }
    if (w.layoutElement && w.layoutElement->minWidth >= 0)
        pref = std::max(pref, w.layoutElement->minWidth);
    return pref;
}

float UILayout::MinHeight(const Widget& w, float width, float ppu)
{
    if (w.layoutElement && w.layoutElement->minHeight >= 0)
        return w.layoutElement->minHeight;
    (void)width;
    (void)ppu;
    return 0;
}

// Height follows from width, since a narrower box wraps into more lines, so callers must settle
// the width first.
float UILayout::PreferredHeight(const Widget& w, float width, float ppu)
{
    if (w.layoutElement && w.layoutElement->preferredHeight >= 0)
        return std::max(w.layoutElement->preferredHeight, w.layoutElement->minHeight);
    float pref = 0;
    if (w.layoutGroup) {
        const LayoutGroupPart& g = *w.layoutGroup;
        const float inner = width - g.paddingLeft - g.paddingRight;
        float sum = 0, tallest = 0;
        int n = 0;
        for (const auto& c : w.Children())
            if (InLayout(*c)) {
                const float cw = g.direction == LayoutDirection::Vertical
                                     ? (g.controlWidth ? inner : c->rt.sizeDelta.x)
                                     : (g.controlWidth ? PreferredWidth(*c, ppu) : c->rt.sizeDelta.x);
                // Each child is measured at the width worked out for it above, not at the width of
                // the group.
                const float ch = g.controlHeight ? PreferredHeight(*c, cw, ppu) : c->rt.sizeDelta.y;
                sum += ch, tallest = std::max(tallest, ch), ++n;
            }
        const float content =
            g.direction == LayoutDirection::Vertical ? sum + g.spacing * float(std::max(0, n - 1)) : tallest;
        pref = g.paddingTop + g.paddingBottom + content;
    } else if (w.text) {
        const TextPart::Measured& m = MeasureText(*w.text, TextSizeCap(*w.text), width, w.text->overflow == TextOverflow::Wrap, ppu);
        // Rounded up so that FitText accepts the largest size in a box of this height.
        pref = std::ceil(m.lineHeight * float(m.lineCount));
    } else {
        pref = w.rt.sizeDelta.y;
    }
    if (w.layoutElement && w.layoutElement->minHeight >= 0)
        pref = std::max(pref, w.layoutElement->minHeight);
    return pref;
}

// --- the layout pass -----------------------------------------------------------------------------------

namespace {

// Measures the children, shares out the spare room, then places them. It writes nothing but
// drivenRect, in the same unscaled space as r; LayoutNode picks that up when it reaches each
// child, so this must run before the children are visited.
void LayoutChildrenOfGroup(Widget& w, const Rect& r, float ppu)
{
    const LayoutGroupPart& g = *w.layoutGroup;
    // With y pointing up, the origin moves by the bottom padding; the top padding just takes off
    // height.
    const Rect inner{r.x + g.paddingLeft, r.y + g.paddingBottom, r.width - g.paddingLeft - g.paddingRight,
                     r.height - g.paddingTop - g.paddingBottom};
    std::vector<Widget*> kids;
    for (const auto& c : w.Children())
        if (InLayout(*c))
            kids.push_back(c.get());
    const bool vertical = g.direction == LayoutDirection::Vertical;
    // Sizes along the main axis and across it.
    std::vector<float> along(kids.size()), across(kids.size()), flex(kids.size());
    float total = 0, flexTotal = 0;
    for (size_t i = 0; i < kids.size(); ++i) {
        Widget& c = *kids[i];
        if (vertical) {
            // In a column the width is settled first because the preferred height depends on it.
            // In a row the width is the main axis, and the height is measured from it.
            across[i] = g.controlWidth
                            ? (g.expandWidth ? inner.width : std::min(inner.width, UILayout::PreferredWidth(c, ppu)))
                            : c.rt.sizeDelta.x;
            along[i] = g.controlHeight ? UILayout::PreferredHeight(c, across[i], ppu) : c.rt.sizeDelta.y;
            // A positive flexible value is the child's weight even when the group doesn't expand;
            // otherwise the weight is 1 or 0 by the group's setting.
            flex[i] = c.layoutElement && c.layoutElement->flexibleHeight > 0 ? c.layoutElement->flexibleHeight
                                                                             : (g.expandHeight ? 1.f : 0.f);
        } else {
            along[i] = g.controlWidth ? UILayout::PreferredWidth(c, ppu) : c.rt.sizeDelta.x;
            across[i] = g.controlHeight
                            ? (g.expandHeight ? inner.height
                                              : std::min(inner.height, UILayout::PreferredHeight(c, along[i], ppu)))
                            : c.rt.sizeDelta.y;
            flex[i] = c.layoutElement && c.layoutElement->flexibleWidth > 0 ? c.layoutElement->flexibleWidth
                                                                            : (g.expandWidth ? 1.f : 0.f);
        }
        total += along[i];
        flexTotal += flex[i];
    }
    total += g.spacing * float(kids.empty() ? 0 : kids.size() - 1);
    const float space = (vertical ? inner.height : inner.width) - total;
    const bool controls = vertical ? g.controlHeight : g.controlWidth;
    // Spare room is split by weight: children of 100 and 80 with spacing 10 in a height of 300
    // leave 110, so equal weights give 155 and 135. Children are not shrunk when room is short,
    // and a group that doesn't control this axis leaves the space to the alignment.
    if (space > 0 && flexTotal > 0 && controls)
        for (size_t i = 0; i < kids.size(); ++i)
            along[i] += space * flex[i] / flexTotal;
    const float used =
        std::min(vertical ? inner.height : inner.width, total + (space > 0 && flexTotal > 0 && controls ? space : 0));
    // Zero once the children have grown into the space, so alignment matters only when they
    // haven't. In a column 300 high with 190 used and alignment 0.5, the cursor starts at 300 - 55
    // = 245.
    const float free = (vertical ? inner.height : inner.width) - used;
    // Main axis: from the top (vertical) or the left (horizontal), the free space split by the alignment.
    float cursor =
        vertical ? inner.y + inner.height - free * (1 - g.childAlignment.y) : inner.x + free * g.childAlignment.x;
    if (total > (vertical ? inner.height : inner.width))
        cursor = vertical ? inner.y + inner.height : inner.x; // overflowing: start at the leading edge
    for (size_t i = 0; i < kids.size(); ++i) {
        Rect cr;
        if (vertical) {
            cr.width = across[i], cr.height = along[i];
            cr.x = inner.x + (inner.width - cr.width) * g.childAlignment.x;
            // The cursor marks the top edge of the next child while a rectangle's y is its bottom
            // edge, so the height comes off first.
            cr.y = cursor - cr.height;
            cursor -= cr.height + g.spacing;
        } else {
            cr.width = along[i], cr.height = across[i];
            cr.y = inner.y + (inner.height - cr.height) * g.childAlignment.y;
            cr.x = cursor;
            cursor += cr.width + g.spacing;
        }
        kids[i]->drivenRect = cr;
    }
}

// Settles one node completely before its children, since they resolve against its final rectangle.
// Inactive widgets are not visited and keep the results of an earlier pass.
void LayoutNode(Widget& w, const Rect& parentLocal, const Affine& toCanvas, const Rect* clip, float ppu)
{
    Rect r = w.drivenRect ? *w.drivenRect : w.rt.Resolve(parentLocal);
    // A driven rectangle counts for one pass. Without the reset, a widget taken out of its group
    // would stay at its old place instead of returning to its anchors.
    w.drivenRect.reset();
    if (w.fitter) {
        // The fitter keeps the pivot where it is and sizes the element to its content.
        if (w.fitter->horizontal) {
            // Shrinking from 100 to 60 with pivot 0.5 moves x by 20, so the pivot point stays
            // where it was.
            const float pw = UILayout::PreferredWidth(w, ppu);
            r.x += (r.width - pw) * w.rt.pivot.x;
            r.width = pw;
        }
        // Comes after the horizontal fit because the height is measured at the final width.
        if (w.fitter->vertical) {
            const float ph = UILayout::PreferredHeight(w, r.width, ppu);
            r.y += (r.height - ph) * w.rt.pivot.y;
            r.height = ph;
        }
    }
    w.localRect = r;
    const Vec2 pivot{r.x + r.width * w.rt.pivot.x, r.y + r.height * w.rt.pivot.y};
    // Scaling about the pivot shifts the origin: with pivot 50, scale 2 and no scaling above, it
    // lands at 50 × (1 - 2) = -50, so point 50 stays at 50 and point 60 goes to 70. Children keep
    // unscaled coordinates, and the scale travels down in this transform alone.
    Affine own = toCanvas;
    // canvas(p) = toCanvas(pivot + (p - pivot) × scale)
    const Vec2 shifted = toCanvas.Apply(Vec2{pivot.x * (1 - w.rt.scale.x), pivot.y * (1 - w.rt.scale.y)});
    own.o = shifted;
    own.s = {toCanvas.s.x * w.rt.scale.x, toCanvas.s.y * w.rt.scale.y};
    w.worldRect = own.Apply(r);
    // When this is false, clip may still hold an old rectangle, so readers must check the flag
    // first.
    w.clipped = clip != nullptr;
    if (clip)
        w.clip = *clip;

    // Text is measured at the size it will have on screen. For unequal scales the geometric mean
    // is used: 4 and 1 give 2. The absolute value keeps the root defined when one axis is
    // mirrored.
    if (w.text)
        UILayout::FitText(*w.text, r.width, r.height, ppu * std::sqrt(std::fabs(own.s.x * own.s.y)));

    if (w.layoutGroup)
        LayoutChildrenOfGroup(w, r, ppu);

    if (w.scroll) {
        ScrollPart& s = *w.scroll;
        s.viewport = r;
        // The clip is in canvas space, and nested scroll views intersect, so inner content can't
        // show outside the outer viewport.
        Rect inner = w.clipped ? Intersect(w.clip, w.worldRect) : w.worldRect;
        for (const auto& c : w.Children()) {
            if (!c->active)
                continue;
            // The content lies in the viewport's space, moved by the scroll offset.
            const Rect base = c->drivenRect ? *c->drivenRect : c->rt.Resolve(r);
            Rect content = base;
            if (c->fitter && c->fitter->vertical) {
                // The content's own fitter is worked out ahead of time, because the scroll limits
                // below need the final height.
                const float ph = UILayout::PreferredHeight(*c, base.width, ppu);
                content.y += (content.height - ph) * c->rt.pivot.y;
                content.height = ph;
            }
            s.contentBase = content;
            // In bounds: the content's top at the viewport's top, up to its bottom at the viewport's bottom.
            s.minOffset.y = (r.y + r.height) - (content.y + content.height);
            // For a viewport from 0 to 300 and content 500 high with its top at 300, content.y is
            // -200 and the vertical limits are 0 and 200. Content shorter than the viewport gets
            // equal limits and has nowhere to scroll.
            s.maxOffset.y = std::max(s.minOffset.y, r.y - content.y);
            s.minOffset.x = std::min(0.f, (r.x + r.width) - (content.x + content.width));
            s.maxOffset.x = std::max(s.minOffset.x, r.x - content.x);
            s.minOffset.x = std::min(s.minOffset.x, r.x - content.x);
            // An axis that doesn't scroll is reset on every pass, whatever was stored in the
            // offset.
            if (!s.vertical)
                s.offset.y = s.minOffset.y;
            if (!s.horizontal)
                s.offset.x = 0;
            // The offset is used as it stands, without clamping to the limits, so content pulled
            // past an end is shown there.
            Rect moved = content;
            moved.y += s.offset.y;
            moved.x -= s.offset.x;
            c->drivenRect = moved; // its fitter, applied again, finds the size already right
            // The pointer to the local clip is enough, since each node copies the rectangle while
            // this call runs.
            LayoutNode(*c, r, own, &inner, ppu);
            break; // one content per scroll view; further children lie outside the scrolled area
        }
        bool first = true;
        for (const auto& c : w.Children()) {
            if (!c->active)
                continue;
            if (first) {
                first = false;
                continue;
            }
            // These get the clip the scroll view itself was given, so they are neither moved by
            // the offset nor cut at the viewport.
            LayoutNode(*c, r, own, clip, ppu);
        }
        // The children are done. The loop below would lay them out again from their anchors, as
        // drivenRect is already used up, and undo the scrolling.
        return;
    }

    for (const auto& c : w.Children())
        if (c->active)
            LayoutNode(*c, r, own, clip, ppu);
}

} // namespace

void UILayout::Run(Widget& root, Rect canvas, float ppu)
{
    // Driving the root makes it fill the canvas whatever its anchors say; its scale and fitter
    // still apply.
    root.drivenRect = canvas;
    LayoutNode(root, canvas, Affine{}, nullptr, ppu);
}

// --- drawing -------------------------------------------------------------------------------------------

namespace {

struct Emitter
{
    float ppu;
    float screenH;
    std::vector<Host::UiDrawCommand>& out;
    std::optional<Color> textColour; // set under a tab toggle: its labels follow its state

    // Flips the y axis: at 2 pixels per unit on a screen 1000 high, a rectangle at y 100 and 50
    // high gets its top at 1000 - 150 × 2 = 700.
    Rect ToPixels(const Rect& r) const
    {
        return {r.x * ppu, screenH - (r.y + r.height) * ppu, r.width * ppu, r.height * ppu};
    }

    void Push(Host::UiDrawCommand c, const Widget& w)
    {
        c.clipped = w.clipped;
        if (w.clipped)
            c.clip = ToPixels(w.clip);
        out.push_back(std::move(c));
    }

    // The rectangle is passed separately because switches and scrollbars draw parts smaller than
    // their widget, while clip and scale still come from the widget.
    void Image(const Widget& w, const Rect& r, const std::string& picture, bool sliced, Color colour)
    {
        Host::UiDrawCommand c;
        c.kind = Host::UiDrawKind::Image;
        c.rect = ToPixels(r);
        c.pictureId = picture;
        c.sliced = sliced;
        c.tint = colour;
        // The ratio of canvas width to local width recovers the accumulated scale: 150 over 100 at
        // 2 pixels per unit gives 3. The lower bound avoids dividing by a width of zero.
        c.pixelsPerUnit = ppu * (w.worldRect.width / std::max(0.001f, w.localRect.width));
        Push(std::move(c), w);
    }

    // Draws a widget, then its children over it. Alpha and tint are passed by value, so a change
    // reaches the subtree but not the siblings.
    void Visit(const Widget& w, float alpha, Color tint)
    {
        if (!w.active)
            return;
        if (w.group)
            alpha *= w.group->alpha;
        if (alpha <= 0.001f)
            return;
        if (w.button) {
            // The first state that applies wins: disabled before pressed, pressed before hovered.
            const ButtonPart& b = *w.button;
            const Color state = !w.EffectiveInteractable() ? b.tints.disabled
                                : b.pressed                ? b.tints.pressed
                                : b.hovered                ? b.tints.highlighted
                                                           : b.tints.normal;
            tint = Multiply(tint, state);
        }
        // Such a button starts its children from the same tint Emit starts with, which also drops
        // any tint handed down from a button further up.
        const bool ownTint = w.button && !w.button->tintChildren;
        auto colourOf = [&](Color c) {
            c = Multiply(c, tint);
            c.a *= alpha;
            return c;
        };
        const bool tab = w.toggle && w.toggle->tab;
        if (w.image) {
            Color fill = tab ? (w.toggle->on ? w.toggle->onColor : w.toggle->offColor) : w.image->color;
            if (tab && !w.EffectiveInteractable())
                fill.a *= 0.5f;
            Image(w, w.worldRect, w.image->picture, w.image->sliced, colourOf(fill));
        }
        if (w.toggle && !tab)
            Switch(w, alpha);
        if (w.text) {
            const TextPart& t = *w.text;
            // The fitted height is in local units, so the vertical scale is applied here; the font
            // size below takes the horizontal one.
            const float lineH = t.lineHeight * (w.worldRect.height / std::max(0.001f, w.localRect.height));
            const float block = lineH * float(t.lines.size());
            // In a box 100 high, two lines of 30 make a block of 60 that starts at 80; their
            // bottoms lie at 50 and 20.
            float y = w.worldRect.y + (w.worldRect.height + block) / 2; // top of the block, centred
            const float sizeScale = w.worldRect.width / std::max(0.001f, w.localRect.width);
            bool afterBreak = true; // the text's start counts as one
            for (const std::string& line : t.lines) {
                y -= lineH;
                const bool heading = t.boldHeadings && afterBreak;
                // Set before empty lines are skipped, since it is the empty line that makes the
                // next one a heading. Skipped lines have already moved y, so the gap remains.
                afterBreak = line.empty();
                if (line.empty())
                    continue;
                Host::UiDrawCommand c;
                c.kind = Host::UiDrawKind::Text;
                c.rect = ToPixels({w.worldRect.x, y, w.worldRect.width, lineH});
                c.text = line;
                c.fontPixels = t.fittedSize * sizeScale * ppu;
                c.bold = t.bold || heading;
                c.align = t.align;
                c.tint = colourOf(textColour ? *textColour : t.color);
                Push(std::move(c), w);
            }
        }
        // A plain button tints its own graphics only; a colour-tint button passes the tint down.
        const Color childTint = ownTint ? Color{} : tint;
        const Color keep = tint;
        // The text colour is a member shared by the whole walk, so it must be restored, or the
        // siblings after a tab would take its colours. It is set after the tab's own text is drawn
        // and so affects descendants only.
        const std::optional<Color> keepText = textColour;
        if (tab)
            textColour = w.toggle->on ? w.toggle->onTextColor : w.toggle->offTextColor;
        tint = childTint;
        for (const auto& c : w.Children())
            Visit(*c, alpha, tint);
        tint = keep;
        textColour = keepText;
        // Drawn after the children so that it lies over the content.
        if (w.scroll && w.scroll->scrollbar)
            Scrollbar(w, alpha);
    }

    void Switch(const Widget& w, float alpha)
    {
        const TogglePart& t = *w.toggle;
        const Rect r = w.worldRect;
        // The switch sits at the right end of its rectangle, as tall as a finger and twice as wide.
        const float h = std::min(r.height, 64.f);
        const float wTrack = h * 1.75f;
        const Rect track{r.x + r.width - wTrack, r.y + (r.height - h) / 2, wTrack, h};
        Color fill = t.on ? t.onColor : t.offColor;
        if (!w.EffectiveInteractable())
            fill.a *= 0.5f;
        fill.a *= alpha;
        Image(w, track, "ui/toggle/track", true, fill);
        const float k = h * 0.8f;
        const float inset = (h - k) / 2;
        const Rect knob{t.on ? track.x + track.width - inset - k : track.x + inset, track.y + inset, k, k};
        Color knobColour = t.knobColor;
        knobColour.a *= alpha;
        Image(w, knob, "ui/toggle/knob", false, knobColour);
    }

    void Scrollbar(const Widget& w, float alpha)
    {
        const ScrollPart& s = *w.scroll;
        const float view = w.worldRect.height;
        const float content = s.contentBase.height * (w.worldRect.height / std::max(0.001f, w.localRect.height));
        // The content must exceed the view by more than half a unit, so rounding alone doesn't
        // bring up a bar.
        if (!s.vertical || content <= view + 0.5f)
            return;
        const float range = s.maxOffset.y - s.minOffset.y;
        // Runs from 0 at the top of the content to 1 at its end. Clamping keeps the bar inside the
        // view while the content is pulled past an end.
        const float t = range > 0 ? std::clamp((s.offset.y - s.minOffset.y) / range, 0.f, 1.f) : 0.f;
        // The bar shows the visible share: a view of 300 over content of 500 gives 180, leaving
        // 120 of travel. The lower bound keeps it visible for very long content.
        const float barH = std::max(24.f, view * view / content);
        const float barW = 8.f;
        const Rect bar{w.worldRect.x + w.worldRect.width - barW - 4, w.worldRect.y + (view - barH) * (1 - t), barW,
                       barH};
        Color c = s.scrollbarColor;
        c.a *= alpha;
        Image(w, bar, "ui/scrollbar", true, c);
    }
};

} // namespace

// Appends to the list and doesn't clear it, so several trees can be emitted into one list and the
// caller empties it between frames.
void UILayout::Emit(const Widget& root, float ppu, float screenHeightPixels, std::vector<Host::UiDrawCommand>& out)
{
    Emitter e{ppu, screenHeightPixels, out, std::nullopt};
    e.Visit(root, 1.f, Color{});
}

// --- hit test ------------------------------------------------------------------------------------------

namespace {

// Works in the canvas units of worldRect. Neither transparency nor interactability is checked, so
// a faded or disabled button still catches the point and shields what lies behind it.
Widget* Hit(Widget& w, Vec2 p)
{
    // A group that doesn't block raycasts takes its whole subtree out of the test.
    if (!w.active || (w.group && !w.group->blocksRaycasts))
        return nullptr;
    if (w.clipped && !w.clip.Contains(p))
        return nullptr;
    // Children come before the widget itself because they are drawn over it. They are tried even
    // if the point is outside this widget, so a child that sticks out can still be hit.
    for (auto it = w.Children().rbegin(); it != w.Children().rend(); ++it)
        if (Widget* hit = Hit(**it, p))
            return hit;
    if (w.IsRaycastTarget() && w.worldRect.Contains(p))
        return &w;
    return nullptr;
}

} // namespace

Widget* UILayout::HitTest(Widget& root, Vec2 point)
{
    return Hit(root, point);
}

} // namespace Tindra::UI
