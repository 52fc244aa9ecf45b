// How tweens and sequences play: start values, written values, the sequence playhead, ending.
//
//   1 Store, scope and calls into user code
//   2 Tweens: capture, write, evaluate at a position
//   3 Sequences: passes, callbacks in order, children
//   4 Ending and neutralising
//
// A sequence's timeline is a run of passes (its loops). Within a pass the playhead only moves in the pass's
// direction (backward for the odd passes of a yoyo loop), and `cursor` counts the callbacks already passed,
// so a callback fires once per pass however far a frame jumps and however the callbacks re-enter the engine.
// Children are driven to the playhead in start order (last-first when going back), so chained tweens of one
// property hand over correctly: a later tween captures its start only when the playhead reaches it.
#include "host/Log.h"
#include "host/Node.h"
#include "host/Scene.h"
#include "host/TweenStore.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <numbers>
#include <string>

namespace Tindra::Host::TweenDetail {

namespace {

// An endless sequence shorter than a frame would otherwise loop thousands of times per frame (durations
// become 1e-6 s while animations are disabled). Beyond this many passes per update, whole pairs of passes
// are skipped; the state they leave is the same, only their callbacks do not run.
constexpr int MaxEndlessPassesPerUpdate = 64;

constexpr double Infinity = std::numeric_limits<double>::infinity();

// The pool sizes a game scene needs without growing: ten columns of cards and their flights.
constexpr uint32_t InitialTweenCapacity = 200, InitialSequenceCapacity = 125;

float Mix(float a, float b, float e)
{
    // Exact at both ends, so that a finished tween lands exactly on its target.
    if (e == 0.f)
        return a;
    if (e == 1.f)
        return b;
    return a + (b - a) * e;
}

Vec3 Mix(Vec3 a, Vec3 b, float e)
{
    return {Mix(a.x, b.x, e), Mix(a.y, b.y, e), Mix(a.z, b.z, e)};
}

template <typename T> void Retire(std::vector<T>& bin, T& function)
{
    if (function)
        bin.push_back(std::move(function));
    function = nullptr;
}

void DropRetired()
{
    Store& store = GetStore();
    // Destroying a capture may call back into the engine and retire more: repeat until nothing is left.
    while (!store.retiredCallbacks.empty() || !store.retiredSetters.empty() || !store.retiredItems.empty()) {
        auto callbacks = std::move(store.retiredCallbacks);
        auto setters = std::move(store.retiredSetters);
        auto items = std::move(store.retiredItems);
        store.retiredCallbacks.clear();
        store.retiredSetters.clear();
        store.retiredItems.clear();
    }
}

} // namespace

// ---- 1 Store, scope and calls into user code ---------------------------------------------------------------

// Never destroyed: nodes that die during static destruction still unregister their tweens.
Store& GetStore()
{
    static Store* store = [] {
        auto* s = new Store;
        s->tweens.Reserve(InitialTweenCapacity);
        s->sequences.Reserve(InitialSequenceCapacity);
        return s;
    }();
    return *store;
}

EngineScope::EngineScope()
{
    ++GetStore().depth;
}

EngineScope::~EngineScope()
{
    if (--GetStore().depth == 0)
        DropRetired();
}

void Call(const std::function<void()>& callback)
{
    if (!callback)
        return;
    try {
        callback();
    } catch (const std::exception& e) {
        Log::Error(std::string("A tween callback threw and was skipped: ") + e.what());
    } catch (...) {
        Log::Error("A tween callback threw and was skipped");
    }
}

void Call(const std::function<void(float)>& setter, float value)
{
    if (!setter)
        return;
    try {
        setter(value);
    } catch (const std::exception& e) {
        Log::Error(std::string("A tween value setter threw and was skipped: ") + e.what());
    } catch (...) {
        Log::Error("A tween value setter threw and was skipped");
    }
}

double PassCount(const Entry& entry)
{
    if (entry.loops >= 0)
        return std::max(1, entry.loops);
    return entry.parent == NoIndex ? Infinity : 1.0;
}

double Span(const Entry& entry)
{
    const double passes = PassCount(entry);
    return std::isinf(passes) ? Infinity : entry.delay + entry.duration * passes;
}

// ---- 2 Tweens ------------------------------------------------------------------------------------------------

namespace {

// Displacement of a punch at fraction t: `oscillations` swings that shrink linearly to nothing; a swing
// back past the start is scaled by the elasticity. 0 at both ends.
float PunchShape(float t, int oscillations, float elasticity)
{
    if (t <= 0.f || t >= 1.f)
        return 0.f;
    float s = std::sin(2.f * std::numbers::pi_v<float> * float(oscillations) * t);
    if (s < 0.f)
        s *= elasticity;
    return s * (1.f - t);
}

Vec3 PathPoint(const TweenRecord& r, float e)
{
    const std::vector<Vec3>& points = r.path;
    if (points.empty())
        return r.from;
    const float total = r.pathLengths.back();
    if (total <= 0.f || e <= 0.f)
        return points.front();
    if (e >= 1.f)
        return points.back();
    const float d = e * total;
    const auto it = std::upper_bound(r.pathLengths.begin(), r.pathLengths.end(), d);
    const size_t i = size_t(it - r.pathLengths.begin()); // first point beyond d; 1 <= i < size
    const float a = r.pathLengths[i - 1], b = r.pathLengths[i];
    return Vec3::Lerp(points[i - 1], points[i], b > a ? (d - a) / (b - a) : 1.f);
}

void Capture(TweenRecord& r)
{
    Node* node = r.node;
    switch (r.target) {
    case Target::WorldPosition:
        r.from = node->Position();
        break;
    case Target::LocalPosition:
    case Target::Punch:
        r.from = node->LocalPosition();
        break;
    case Target::LocalX:
        r.from.x = node->LocalPosition().x;
        break;
    case Target::LocalY:
        r.from.y = node->LocalPosition().y;
        break;
    case Target::LocalEuler:
        r.from = node->LocalEulerAngles();
        break;
    case Target::LocalScale:
        r.from = node->LocalScale();
        break;
    case Target::SpriteAlpha:
        r.from.x = r.sprite->Alpha();
        break;
    case Target::TextAlpha:
        r.from.x = r.text->Tint.a;
        break;
    case Target::Value:
        break; // from is given
    case Target::Path: {
        r.from = node->Position();
        std::vector<Vec3> points;
        points.reserve(r.path.size() + 2);
        points.push_back(r.from);
        points.insert(points.end(), r.path.begin(), r.path.end());
        if (r.closedPath)
            points.push_back(r.from);
        r.pathLengths.assign(points.size(), 0.f);
        for (size_t i = 1; i < points.size(); ++i)
            r.pathLengths[i] = r.pathLengths[i - 1] + (points[i] - points[i - 1]).Magnitude();
        r.path = std::move(points);
        break;
    }
    }
    r.started = true;
}

void SetLocal(Node& node, Vec3 p)
{
    if (node.LocalPosition() != p)
        node.SetLocalPosition(p);
}

// e is the eased fraction.
void Write(TweenRecord& r, float e)
{
    Node* node = r.node;
    switch (r.target) {
    case Target::WorldPosition: {
        const Vec3 p = Mix(r.from, r.to, e);
        if (node->Position() != p)
            node->SetPosition(p);
        break;
    }
    case Target::LocalPosition:
        SetLocal(*node, Mix(r.from, r.to, e));
        break;
    case Target::LocalX: {
        Vec3 p = node->LocalPosition();
        p.x = Mix(r.from.x, r.to.x, e);
        SetLocal(*node, p);
        break;
    }
    case Target::LocalY: {
        Vec3 p = node->LocalPosition();
        p.y = Mix(r.from.y, r.to.y, e);
        SetLocal(*node, p);
        break;
    }
    case Target::LocalEuler: {
        const Vec3 a = Mix(r.from, r.to, e);
        if (node->LocalEulerAngles() != a)
            node->SetLocalEulerAngles(a);
        break;
    }
    case Target::LocalScale: {
        const Vec3 s = Mix(r.from, r.to, e);
        if (node->LocalScale() != s)
            node->SetLocalScale(s);
        break;
    }
    case Target::SpriteAlpha: {
        const float a = Mix(r.from.x, r.to.x, e);
        if (r.sprite->Alpha() != a) {
            r.sprite->SetAlpha(a);
            Scene::MarkDirty();
        }
        break;
    }
    case Target::TextAlpha: {
        const float a = Mix(r.from.x, r.to.x, e);
        if (r.text->Tint.a != a) {
            r.text->Tint.a = a;
            Scene::MarkDirty();
        }
        break;
    }
    case Target::Value: {
        const float v = Mix(r.from.x, r.to.x, e);
        if (v != r.lastValue) { // NaN at first: the first value is always sent
            r.lastValue = v;
            Scene::MarkDirty();
            Call(r.setter, v);
        }
        break;
    }
    case Target::Punch: {
        const int oscillations = std::max(1, int(std::lround(double(r.vibrato) * r.duration)));
        SetLocal(*node, r.from + r.to * PunchShape(e, oscillations, r.elasticity));
        break;
    }
    case Target::Path: {
        const Vec3 p = PathPoint(r, e);
        if (node->Position() != p)
            node->SetPosition(p);
        break;
    }
    }
}

void WriteAt(TweenRecord& r, double pass, double fraction)
{
    if (r.loopType == LoopType::Yoyo && (int64_t(pass) & 1) == 1)
        fraction = 1.0 - fraction;
    Write(r, Evaluate(r.ease, float(fraction), r.easeAmplitude, r.easePeriod));
}

} // namespace

void ApplyTween(TweenRecord& r, double position)
{
    if (r.inert)
        return;
    if (position < r.delay) {
        ApplyTweenStart(r); // rewound into the delay
        return;
    }
    if (!r.started)
        Capture(r);
    const double passes = PassCount(r);
    if (position >= Span(r) || r.duration <= 0) {
        WriteAt(r, std::isinf(passes) ? 0.0 : passes - 1, 1.0);
        return;
    }
    const double played = position - r.delay;
    const double pass = std::floor(played / r.duration);
    WriteAt(r, pass, std::clamp(played / r.duration - pass, 0.0, 1.0));
}

void ApplyTweenPassEnd(TweenRecord& r)
{
    if (r.inert)
        return;
    if (!r.started)
        Capture(r);
    const double played = std::max(0.0, r.position - r.delay);
    const double pass = r.duration > 0 ? std::floor(played / r.duration) : 0.0;
    WriteAt(r, pass, 1.0);
}

void ApplyTweenStart(TweenRecord& r)
{
    if (r.inert || !r.started)
        return;
    Write(r, Evaluate(r.ease, 0.f, r.easeAmplitude, r.easePeriod));
}

// ---- 3 Sequences ---------------------------------------------------------------------------------------------

namespace {

bool RewindChild(uint32_t slot, const Sweep& sweep)
{
    if (slot & SequenceBit) {
        const uint32_t index = slot & ~SequenceBit;
        const SequenceRecord& s = SequenceAt(index);
        if (s.pass < 0 && s.position <= 0)
            return true;
        return SequenceRewind(index, sweep);
    }
    TweenRecord& r = TweenAt(slot);
    if (r.position < 0)
        return true;
    r.position = -1;
    ApplyTweenStart(r);
    return !sweep.Stopped();
}

bool SequenceSeek(uint32_t index, double target, const Sweep& sweep);

// Drives a child to `target` (its own seconds). Forward runs its callbacks; backward is a silent seek.
bool DriveChild(uint32_t slot, double target, const Sweep& sweep)
{
    if (slot & SequenceBit) {
        const uint32_t index = slot & ~SequenceBit;
        SequenceRecord& s = SequenceAt(index);
        if (s.inert) {
            s.position = target;
            return true;
        }
        if (target > s.position || (s.pass < 0 && target >= s.delay))
            return SequenceForward(index, target, sweep);
        if (target < s.position)
            return SequenceSeek(index, target, sweep);
        return true;
    }
    TweenRecord& r = TweenAt(slot);
    const double before = r.position;
    if (before == target)
        return true;
    r.position = target;
    if (r.inert)
        return true;
    ApplyTween(r, target);
    if (sweep.Stopped())
        return false;
    const double span = Span(r);
    if (!sweep.silent && target >= span && before < span && r.onComplete) {
        const std::function<void()> callback = r.onComplete; // a copy: the callback may end the whole sequence
        Call(callback);
        if (sweep.Stopped())
            return false;
    }
    return true;
}

double ChildTarget(const SequenceItem& item, double u)
{
    // Compared as the sum the sequence's duration was built from, so that a pass's end always finishes
    // every child exactly.
    return u >= item.at + item.span ? item.span : std::max(0.0, u - item.at);
}

// Brings the children to sequence time u. Forward: items [0, limit) in start order (the callback at
// `limit` runs next, so children inserted after it at the same moment wait for it). Backward: all, last
// first.
bool DriveChildren(uint32_t index, double u, bool backward, size_t limit, const Sweep& sweep)
{
    SequenceRecord& s = SequenceAt(index);
    if (!backward) {
        // Re-read the list every step: a callback below may have added items.
        for (size_t i = 0; i < limit && i < s.items.size(); ++i) {
            if (s.items[i].at > u)
                break;
            if (s.items[i].child == NoIndex)
                continue;
            const uint32_t child = s.items[i].child;
            if (!DriveChild(child, ChildTarget(s.items[i], u), sweep))
                return false;
        }
        return true;
    }
    for (size_t i = s.items.size(); i-- > 0;) {
        if (i >= s.items.size() || s.items[i].child == NoIndex)
            continue;
        const uint32_t child = s.items[i].child;
        const bool ok =
            u < s.items[i].at ? RewindChild(child, sweep) : DriveChild(child, ChildTarget(s.items[i], u), sweep);
        if (!ok)
            return false;
    }
    return true;
}

bool Backward(const SequenceRecord& s, int64_t pass)
{
    return s.loopType == LoopType::Yoyo && pass % 2 == 1;
}

// Plays the current pass from where it is to natural time x (seconds into the pass in its direction).
bool SweepPass(uint32_t index, double passStart, double x, const Sweep& sweep)
{
    SequenceRecord& s = SequenceAt(index);
    const bool backward = Backward(s, s.pass);
    const double d = s.duration;
    while (s.cursor < s.callbacks.size()) {
        const size_t n = s.callbacks.size();
        const uint32_t item = backward ? s.callbacks[n - 1 - s.cursor] : s.callbacks[s.cursor];
        const double at = s.items[item].at;
        const double natural = backward ? d - at : at;
        if (natural > x)
            break;
        if (!DriveChildren(index, at, backward, backward ? s.items.size() : item, sweep))
            return false;
        ++s.cursor;
        s.position = passStart + natural;
        if (sweep.silent || s.inert)
            continue;
        const std::function<void()> callback = s.items[item].callback; // a copy: it may change the list
        Call(callback);
        if (sweep.Stopped())
            return false;
    }
    if (!DriveChildren(index, backward ? d - x : x, backward, s.items.size(), sweep))
        return false;
    s.position = passStart + x;
    return true;
}

// Puts the sequence at `target` without callbacks: used when a parent's yoyo pass runs it backward.
bool SequenceSeek(uint32_t index, double target, const Sweep& sweep)
{
    SequenceRecord& s = SequenceAt(index);
    if (target <= 0 || target < s.delay) {
        if (!SequenceRewind(index, sweep))
            return false;
        s.position = std::max(0.0, target);
        return true;
    }
    const double passes = PassCount(s), d = s.duration;
    double pass = d > 0 ? std::floor((target - s.delay) / d) : passes - 1;
    pass = std::clamp(pass, 0.0, passes - 1);
    const double passStart = s.delay + pass * d;
    const double x = target >= Span(s) ? d : std::clamp(target - passStart, 0.0, d);
    const bool backward = Backward(s, int64_t(pass));
    const double u = backward ? d - x : x;
    s.pass = int64_t(pass);
    s.cursor = 0;
    for (uint32_t item : s.callbacks)
        if ((backward ? d - s.items[item].at : s.items[item].at) <= x)
            ++s.cursor;
    s.position = target;
    Sweep silent = sweep;
    silent.silent = true;
    // Children after u back to their starts (last first), then the others forward to u.
    for (size_t i = s.items.size(); i-- > 0;)
        if (s.items[i].child != NoIndex && s.items[i].at > u && !RewindChild(s.items[i].child, silent))
            return false;
    return DriveChildren(index, u, false, s.items.size(), silent);
}

} // namespace

bool SequenceForward(uint32_t index, double target, const Sweep& sweep, bool completing)
{
    SequenceRecord& s = SequenceAt(index);
    const double passes = PassCount(s), d = s.duration;
    const bool endless = std::isinf(passes);
    int swept = 0;
    for (;;) {
        if (s.pass < 0) {
            if (target < s.delay) {
                s.position = target;
                return true;
            }
            s.pass = 0;
            s.cursor = 0;
        }
        const double passStart = s.delay + double(s.pass) * d;
        const double passEnd = passStart + d;
        const bool passEnds = target >= passEnd;
        if (!SweepPass(index, passStart, passEnds ? d : std::clamp(target - passStart, 0.0, d), sweep))
            return false;
        if (!passEnds || double(s.pass) + 1 >= passes || (completing && endless))
            return true;
        // Reaching the end of a pass enters the next one at once, so that a callback at its start fires at
        // the same moment as one at the end of the pass before.
        ++s.pass;
        s.cursor = 0;
        if (s.loopType == LoopType::Restart && !SequenceRewindChildren(index, sweep))
            return false;
        if (endless) {
            if (d <= 0)
                return true; // a pass of no length: one per update
            if (++swept >= MaxEndlessPassesPerUpdate) {
                const double whole = std::floor((target - passEnd) / d);
                if (whole >= 2)
                    s.pass += 2 * int64_t(whole / 2);
            }
        }
    }
}

bool SequenceRewindChildren(uint32_t index, const Sweep& sweep)
{
    SequenceRecord& s = SequenceAt(index);
    for (size_t i = s.items.size(); i-- > 0;) {
        if (i >= s.items.size() || s.items[i].child == NoIndex)
            continue;
        if (!RewindChild(s.items[i].child, sweep))
            return false;
    }
    return true;
}

bool SequenceRewind(uint32_t index, const Sweep& sweep)
{
    if (!SequenceRewindChildren(index, sweep))
        return false;
    SequenceRecord& s = SequenceAt(index);
    s.pass = -1;
    s.cursor = 0;
    s.position = 0;
    return true;
}

// ---- 4 Ending and neutralising -------------------------------------------------------------------------------

namespace {

uint32_t NextGeneration(uint32_t generation)
{
    return generation == 0xffffffffu ? 1 : generation + 1; // 0 is the empty handle's
}

// Frees an entry and everything nested in it. The OnKill of active nested entries goes to `kills`,
// inner ones first (null: dropped).
void Release(uint32_t slot, std::vector<std::function<void()>>* kills)
{
    Store& store = GetStore();
    Entry& e = EntryAt(slot);
    if (slot & SequenceBit) {
        SequenceRecord& s = static_cast<SequenceRecord&>(e);
        for (size_t i = 0; i < s.items.size(); ++i) {
            const uint32_t child = s.items[i].child;
            if (child == NoIndex)
                continue;
            Entry& c = EntryAt(child);
            if (kills && !c.inert && c.onKill) {
                std::function<void()> childKill = std::move(c.onKill);
                Release(child, kills);
                kills->push_back(std::move(childKill));
            } else {
                Release(child, kills);
            }
        }
        store.retiredItems.push_back(std::move(s.items));
    } else {
        Retire(store.retiredSetters, static_cast<TweenRecord&>(e).setter);
    }
    Retire(store.retiredCallbacks, e.onComplete);
    Retire(store.retiredCallbacks, e.onKill);
    const uint32_t generation = NextGeneration(e.generation);
    if (slot & SequenceBit) {
        const uint32_t index = slot & ~SequenceBit;
        if (!e.inert)
            --store.activeSequences;
        if (e.parent == NoIndex)
            store.staleRoots = true;
        store.sequences[index] = SequenceRecord{};
        store.sequences[index].generation = generation;
        store.sequences.Free(index);
    } else {
        if (!e.inert)
            --store.activeTweens;
        if (e.parent == NoIndex)
            store.staleRoots = true;
        store.tweens[slot] = TweenRecord{};
        store.tweens[slot].generation = generation;
        store.tweens.Free(slot);
    }
}

} // namespace

void Finish(uint32_t slot, bool completed, bool silent)
{
    EngineScope scope;
    Store& store = GetStore();
    Entry& e = EntryAt(slot);
    std::function<void()> onComplete, onKill;
    if (!silent) {
        if (completed)
            onComplete = std::move(e.onComplete);
        onKill = std::move(e.onKill);
    }
    std::vector<std::function<void()>> kills;
    Release(slot, silent ? nullptr : &kills);
    Call(onComplete);
    for (const auto& kill : kills)
        Call(kill);
    Call(onKill);
    store.retiredCallbacks.push_back(std::move(onComplete));
    store.retiredCallbacks.push_back(std::move(onKill));
    for (auto& kill : kills)
        store.retiredCallbacks.push_back(std::move(kill));
}

void Neutralize(uint32_t slot, bool silent)
{
    EngineScope scope;
    Store& store = GetStore();
    std::vector<std::function<void()>> kills;
    auto visit = [&](auto& self, uint32_t s) -> void {
        Entry& e = EntryAt(s);
        if (e.inert)
            return;
        e.inert = true;
        e.node = nullptr;
        Retire(store.retiredCallbacks, e.onComplete);
        if (!silent && e.onKill)
            kills.push_back(std::move(e.onKill));
        Retire(store.retiredCallbacks, e.onKill);
        if (s & SequenceBit) {
            --store.activeSequences;
            SequenceRecord& seq = SequenceAt(s & ~SequenceBit);
            for (size_t i = 0; i < seq.items.size(); ++i) {
                if (seq.items[i].child != NoIndex)
                    self(self, seq.items[i].child);
                else
                    Retire(store.retiredCallbacks, seq.items[i].callback);
            }
        } else {
            --store.activeTweens;
            TweenRecord& r = TweenAt(s);
            r.sprite = nullptr;
            r.text = nullptr;
            Retire(store.retiredSetters, r.setter);
        }
    };
    visit(visit, slot);
    for (const auto& kill : kills)
        Call(kill);
    for (auto& kill : kills)
        store.retiredCallbacks.push_back(std::move(kill));
}

} // namespace Tindra::Host::TweenDetail
