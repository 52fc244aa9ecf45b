/*
 * Turns one frame's pointer, wheel and time into hover tints, presses, scrolling and callbacks on
 * a widget tree. Update resolves the widget under the pointer to its nearest handler, captures it
 * on press and keeps it in _captured across frames until Release, or until a drag hands the
 * capture to a surrounding scroll. Drags, the wheel and UpdateScrolls all write the same scroll
 * offsets. Cancel writes through _captured and _hovered, so it must run while those widgets still
 * exist.
 */
#include "ui/UIEventSystem.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Tindra::UI {

// Shortens a pull past the end so that it approaches viewSize ever more slowly. With viewSize 550,
// a pull of 100 gives (1 - 1 / 1.1) * 550 = 50, and 1000 gives 275. The sign is kept.
float RubberDelta(float overStretching, float viewSize)
{
    if (viewSize <= 0)
        return 0;
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * (overStretching < 0 ? -1.f : 1.f);
}

namespace {

float Clamp(float v, float lo, float hi)
{
    return std::min(std::max(v, lo), hi);
}

// Where the content shows for a raw offset: inside the ends as it is, beyond them rubber-banded.
float Elastic(float raw, float lo, float hi, float view, bool elastic)
{
    if (!elastic)
        return Clamp(raw, lo, hi);
    if (raw < lo)
        return lo + RubberDelta(raw - lo, view);
    if (raw > hi)
        return hi + RubberDelta(raw - hi, view);
    return raw;
}

// Offsets are computed from where the drag began, not added up per frame, so the rubber band is
// not applied to its own result.
void DragScroll(Widget& w, Vec2 pointer, float dt)
{
    ScrollPart& s = *w.scroll;
    const Vec2 delta = pointer - s.dragStartPointer;
    if (s.vertical)
        s.offset.y = Elastic(s.dragStartOffset.y + delta.y, s.minOffset.y, s.maxOffset.y, s.viewport.height, s.elastic);
    if (s.horizontal)
        s.offset.x = Elastic(s.dragStartOffset.x - delta.x, s.minOffset.x, s.maxOffset.x, s.viewport.width, s.elastic);
    if (dt > 0) {
        // Smoothed, so one jerky frame does not decide the fling.
        const Vec2 v{-(pointer.x - s.lastPointer.x) / dt, (pointer.y - s.lastPointer.y) / dt};
        // A steady 500 units per second from rest gives 250 in the first frame and 375 in the
        // second.
        s.velocity = s.velocity * 0.5f + v * 0.5f;
    }
    s.lastPointer = pointer;
}

} // namespace

void UIEventSystem::UpdateScrolls(Widget& root, float dt)
{
    root.ForEach([dt](Widget& w) {
        if (!w.scroll || w.scroll->dragging || dt <= 0)
            return;
        ScrollPart& s = *w.scroll;
        auto axis = [&](float& offset, float& velocity, float lo, float hi, bool on) {
            if (!on)
                return;
            if (offset < lo - 0.01f || offset > hi + 0.01f) {
                // Spring back over about `elasticity` seconds.
                const float target = Clamp(offset, lo, hi);
                // The share of the remaining distance covered this frame, capped at 1 so a long
                // frame cannot overshoot. With elasticity 0.1 and dt 0.02 it is 0.1.
                const float k = std::min(1.f, dt / std::max(0.01f, s.elasticity) * 0.5f);
                offset += (target - offset) * k;
                if (std::fabs(target - offset) < 0.5f)
                    offset = target;
                velocity = 0;
                return;
            }
            if (!s.inertia || std::fabs(velocity) < 1.f) {
                velocity = 0;
                return;
            }
            // decelerationRate is the share of speed left after one second, whatever the frame
            // rate. At rate 0.25 and dt 0.5, a speed of 800 falls to 400 and the offset moves by
            // 200.
            velocity *= std::pow(s.decelerationRate, dt);
            offset += velocity * dt;
            if (!s.elastic)
                offset = Clamp(offset, lo, hi);
        };
        axis(s.offset.y, s.velocity.y, s.minOffset.y, s.maxOffset.y, s.vertical);
        axis(s.offset.x, s.velocity.x, s.minOffset.x, s.maxOffset.x, s.horizontal);
    });
}

// Finds the nearest widget, target included, that reacts to input, so a press on a button's label
// counts for the button. Null gives null.
Widget* UIEventSystem::HandlerOf(Widget* target)
{
    for (Widget* at = target; at; at = at->Parent())
        if (at->button || at->toggle || at->scroll || at->onTap)
            return at;
    return nullptr;
}

Widget* UIEventSystem::ScrollAround(Widget* from)
{
    for (Widget* at = from; at; at = at->Parent())
        if (at->scroll)
            return at;
    return nullptr;
}

// Drops the press and hover without firing any callback.
void UIEventSystem::Cancel()
{
    if (_captured && _captured->button)
        _captured->button->pressed = false;
    if (_captured && _captured->toggle)
        _captured->toggle->pressed = false;
    if (_captured && _captured->scroll)
        _captured->scroll->dragging = false;
    _captured = nullptr;
    if (_hovered && _hovered->button)
        _hovered->button->hovered = false;
    _hovered = nullptr;
}

void UIEventSystem::Update(Widget& root, bool down, bool held, bool up, Vec2 pointer, Vec2 wheel, float dt)
{
    // Hover (a desktop mouse): the highlighted tint.
    if (!held && !down) {
        Widget* over = HandlerOf(UILayout::HitTest(root, pointer));
        if (over != _hovered) {
            if (_hovered && _hovered->button)
                _hovered->button->hovered = false;
            _hovered = over;
            // A disabled handler is still remembered as hovered but does not get the tint.
            if (_hovered && _hovered->button && _hovered->EffectiveInteractable())
                _hovered->button->hovered = true;
        }
    }
    if (wheel.x != 0 || wheel.y != 0)
        if (Widget* s = ScrollAround(UILayout::HitTest(root, pointer)); s && s->EffectiveInteractable()) {
            ScrollPart& sp = *s->scroll;
            if (sp.vertical)
                sp.offset.y = Clamp(sp.offset.y - wheel.y * WheelLineUnits, sp.minOffset.y, sp.maxOffset.y);
            if (sp.horizontal)
                sp.offset.x = Clamp(sp.offset.x + wheel.x * WheelLineUnits, sp.minOffset.x, sp.maxOffset.x);
            // Stops a running fling, which would otherwise carry on from the wheel's position.
            sp.velocity = {};
        }

    if (down) {
        // Ends a previous press whose release never arrived.
        Cancel();
        Widget* handler = HandlerOf(UILayout::HitTest(root, pointer));
        if (handler && handler->EffectiveInteractable()) {
            _captured = handler;
            _pressPoint = pointer;
            if (handler->button)
                handler->button->pressed = true; // drawn pressed in this very frame
            if (handler->toggle)
                handler->toggle->pressed = true;
            if (handler->scroll) {
                ScrollPart& s = *handler->scroll;
                s.dragging = true, s.dragStartOffset = s.offset, s.dragStartPointer = pointer, s.lastPointer = pointer;
                s.velocity = {};
            }
        }
    }
    if (_captured && held && !down) {
        if (_captured->scroll && _captured->scroll->dragging) {
            DragScroll(*_captured, pointer, dt);
        } else if ((pointer - _pressPoint).SqrMagnitude() > DragThreshold * DragThreshold) {
            // A drag that leaves a button inside a list scrolls the list instead.
            if (Widget* s = ScrollAround(_captured->Parent()); s && s->EffectiveInteractable()) {
                // The button loses its pressed look and, with the capture moved to the list, will
                // not click on release.
                if (_captured->button)
                    _captured->button->pressed = false;
                if (_captured->toggle)
                    _captured->toggle->pressed = false;
                _captured = s;
                ScrollPart& sp = *s->scroll;
                // The drag starts from the current pointer, not _pressPoint, so the list does not
                // jump by the threshold distance.
                sp.dragging = true, sp.dragStartOffset = sp.offset, sp.dragStartPointer = pointer;
                sp.lastPointer = pointer, sp.velocity = {};
            }
        }
        // Sliding off the button releases its look and sliding back restores it, while the capture
        // stays.
        if (_captured && _captured->button)
            _captured->button->pressed = _captured->worldRect.Contains(pointer);
    }
    UpdateScrolls(root, dt);
    // Last: a click handler may close, rebuild or destroy the tree this frame worked on.
    if (up && _captured)
        Release(root, pointer);
}

void UIEventSystem::Release(Widget& root, Vec2 pointer)
{
    Widget* w = _captured;
    // Cleared before any callback, so a handler that calls Cancel or destroys the tree leaves no
    // old capture behind.
    _captured = nullptr;
    if (w->scroll && w->scroll->dragging) {
        w->scroll->dragging = false;
        return;
    }
    // The release must land on the element that took the press, and nothing may cover it by now.
    const bool over = HandlerOf(UILayout::HitTest(root, pointer)) == w;
    if (w->button) {
        w->button->pressed = false;
        if (over && w->EffectiveInteractable() && w->button->onClick) {
            auto click = w->button->onClick; // the handler may rebuild or close what owns it
            click();
        }
        return;
    }
    if (w->toggle) {
        w->toggle->pressed = false;
        if (!over || !w->EffectiveInteractable())
            return;
        TogglePart& t = *w->toggle;
        // The active member of such a group ignores taps; another member has to be chosen.
        if (t.on && !t.group.empty() && !t.allowSwitchOff)
            return;
        const bool on = !t.on;
        if (on && !t.group.empty()) {
            // The window is the group's scope: walk up to the element that holds every member.
            Widget* scope = w;
            while (scope->Parent())
                scope = scope->Parent();
            // Callbacks wait until the walk is over, so none can change the tree during ForEach.
            // Tapping B while A is on runs A's onChanged(false) first, then B's onChanged(true).
            std::vector<Widget*> switchedOff;
            scope->ForEach([&](Widget& other) {
                if (&other != w && other.toggle && other.toggle->group == t.group && other.toggle->on) {
                    other.toggle->on = false;
                    switchedOff.push_back(&other);
                }
            });
            for (Widget* other : switchedOff)
                if (other->toggle->onChanged)
                    other->toggle->onChanged(false);
        }
        // Stored before the callback, so the handler sees the new state.
        t.on = on;
        if (t.onChanged) {
            auto changed = t.onChanged;
            changed(on);
        }
        return;
    }
    // Reached only by widgets with neither button nor toggle.
    if (w->onTap && over) {
        auto tap = w->onTap;
        tap();
    }
}

} // namespace Tindra::UI
