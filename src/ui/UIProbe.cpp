/*
 * Reports what a window currently shows and where a press on a named control would land. Controls
 * walks the tree of the current orientation and collects one record per visible widget. Reach
 * follows a single path through the window, its tree and its visibility, stops at the first
 * obstacle with a message naming it, and ends with a hit test at the control's centre. Both use
 * the same clipping and alpha threshold, and both read world rectangles from an earlier layout
 * pass, so a widget moved since then is still measured at its old place.
 */
#include "ui/UIProbe.h"

#include "host/Screen.h"
#include "ui/UIEventSystem.h"
#include "ui/UIManagerNew.h"
#include "ui/UIWindow.h"

#include <algorithm>

namespace Tindra::UI {

namespace {

// The part of a control that can be seen: inside its scroll view's clip.
Rect VisiblePart(const Widget& w)
{
    if (!w.clipped)
        return w.worldRect;
    const Rect& a = w.worldRect;
    const Rect& b = w.clip;
    // The overlap of the two rectangles. A widget at x 0, width 100, under a clip at x 80, width
    // 50, gives x0 = 80 and x1 = 100, so width 20. When they don't meet the difference is negative
    // and is clamped to 0, which callers read as not visible.
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// A widget counts as inside itself, and a null widget is inside nothing.
bool Inside(const Widget* w, const Widget* ancestor)
{
    for (; w; w = w->Parent())
        if (w == ancestor)
            return true;
    return false;
}

std::optional<std::string> ShownText(Widget& w)
{
    // The widget's own text wins even when it is empty; labels below are searched only when it has
    // no text part.
    if (w.text)
        return w.text->text;
    std::optional<std::string> text;
    w.ForEach([&](Widget& d) {
        if (!text && d.text && d.ActiveInHierarchy())
            text = d.text->text;
    });
    return text;
}

bool TakesPresses(Widget& w)
{
    // The handler may be a parent of the widget, so the flags tested are the handler's, not the
    // widget's own.
    Widget* handler = UIEventSystem::HandlerOf(&w);
    return handler && handler->EffectiveInteractable() && handler->BlocksRaycasts();
}

std::string NameOf(const UIManagerNew& manager, const Widget* w)
{
    const UIWindow* window = manager.WindowOf(w);
    if (!window)
        return "?";
    // The content root has no path below itself, so it is named by the window alone, as are
    // widgets outside the content.
    const Widget* content = window->Content();
    if (content && Inside(w, content) && w != content)
        return window->Name() + "/" + w->PathFrom(content);
    return window->Name() + (w->name == "Backdrop" ? "'s backdrop" : "");
}

} // namespace

std::vector<UIControlInfo> UIProbe::Controls(const UIManagerNew& manager, const UIWindow& window)
{
    std::vector<UIControlInfo> controls;
    Widget* content = window.Content();
    if (!content || !window.IsActive())
        return controls;
    const float ppu = manager.CanvasScale();
    const float screenHeight = float(Host::Screen::Height());
    content->ForEach([&](Widget& w) {
        if (&w == content || w.kind == WidgetKind::Panel || !w.ActiveInHierarchy() || w.EffectiveAlpha() <= 0.001f)
            return;
        const Rect seen = VisiblePart(w);
        if (seen.width <= 0 || seen.height <= 0)
            return;
        UIControlInfo info;
        info.path = window.Name() + "/" + w.PathFrom(content);
        info.kind = KindName(w.kind);
        info.text = ShownText(w);
        if (w.toggle)
            info.on = w.toggle->on;
        info.interactable = TakesPresses(w);
        const Rect& r = w.worldRect;
        // The canvas has y up and the record has y down, so the top edge is flipped. With scale 2,
        // screen height 1000, y 100 and height 50, the top is 1000 - 150 * 2 = 700. The full
        // rectangle is given, not the clipped part.
        info.rect = {r.x * ppu, screenHeight - (r.y + r.height) * ppu, r.width * ppu, r.height * ppu};
        controls.push_back(std::move(info));
    });
    return controls;
}

UIReach UIProbe::Reach(const UIManagerNew& manager, const std::string& path, Gesture gesture)
{
    UIReach reach;
    const size_t slash = path.find('/');
    if (slash == std::string::npos) {
        reach.error = "a control is named \"Window/Path/In/Its/Layout\", not \"" + path + "\"";
        return reach;
    }
    const std::string name = path.substr(0, slash), below = path.substr(slash + 1);
    UIWindow* window = manager.FindWindow(name);
    if (!window) {
        std::string names;
        for (const UIWindow* w : manager.Windows())
            names += (names.empty() ? "" : ", ") + w->Name();
        reach.error = "there is no window \"" + name + "\" (windows: " + names + ")";
        return reach;
    }
    if (!manager.IsWindowOpen(window)) {
        reach.error = path + " is hidden: the window " + name + " is not open";
        return reach;
    }
    Widget* content = window->Content();
    Widget* control = content ? content->Find(below) : nullptr;
    if (!control) {
        reach.error = "the window " + name + " has no control \"" + below + "\"";
        return reach;
    }
    // The nearest inactive widget on the way up is the one reported. The content root is left out
    // of the walk.
    for (const Widget* at = control; at && at != content; at = at->Parent())
        if (!at->active) {
            reach.error = path + " is hidden" +
                          (at == control ? "" : ": " + name + "/" + at->PathFrom(content) + " is not shown");
            return reach;
        }
    if (control->EffectiveAlpha() <= 0.001f) {
        reach.error = path + " is hidden: it is fully transparent";
        return reach;
    }
    const Rect seen = VisiblePart(*control);
    if (seen.width <= 0 || seen.height <= 0) {
        reach.error = path + " is hidden: it lies outside its scroll view";
        return reach;
    }
    // The centre of the visible part, so a control half scrolled away is pressed where it still
    // shows.
    const Vec2 centre{seen.x + seen.width / 2, seen.y + seen.height / 2};
    Widget* handler = UIEventSystem::HandlerOf(control);
    Widget* hit = manager.HitTest(centre);
    Widget* hitHandler = UIEventSystem::HandlerOf(hit);
    const std::string covered =
        hit ? path + " is covered by " + NameOf(manager, hit) : path + ": nothing at its centre takes a press";
    // A tap needs the hit widget to resolve to the same handler as the control. A drag is looser:
    // the hit may be within the control, an ancestor of it, or anything sharing its handler, and
    // interactability is not checked.
    if (gesture == Gesture::Tap) {
        if (!handler) {
            reach.error = path + " takes no taps (it is a " + KindName(control->kind) + ")";
            return reach;
        }
        if (!handler->EffectiveInteractable() || !handler->BlocksRaycasts()) {
            reach.error = path + " is not interactable";
            return reach;
        }
        if (hitHandler != handler) {
            reach.error = covered;
            return reach;
        }
    } else if (!hit || !(Inside(hit, control) || Inside(control, hit) || (handler && hitHandler == handler))) {
        reach.error = covered;
        return reach;
    }
    reach.control = control;
    reach.pixels = manager.ToPixels(centre);
    return reach;
}

} // namespace Tindra::UI
