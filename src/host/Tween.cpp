// Tween handles, sequence building, the factories and the per-frame update.
//
//   1 Resolving handles
//   2 Tween (handle) operations
//   3 Sequence building
//   4 Factories
//   5 Update, kills and counts
//
// The playback itself (values, the sequence playhead, ending) is in TweenPlayback.cpp.
#include "host/Tween.h"

#include "host/Node.h"
#include "host/TweenStore.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace Tindra::Host {

using namespace TweenDetail;

namespace {

// ---- 1 Resolving handles -------------------------------------------------------------------------------------

Entry* Resolve(const Tween& handle)
{
    if (handle.Generation() == 0)
        return nullptr;
    Store& store = GetStore();
    const uint32_t slot = handle.Slot();
    // The slot's SequenceBit picks the pool and the rest is the index in it. The index is checked
    // against that pool's capacity before EntryAt reads it, because a handle can be built from any
    // two numbers.
    const uint32_t index = slot & ~SequenceBit;
    const uint32_t capacity = (slot & SequenceBit) ? store.sequences.Capacity() : store.tweens.Capacity();
    if (index >= capacity)
        return nullptr;
    Entry& e = EntryAt(slot);
    // A slot is used again after its tween ends, so an old handle can point at another tween's
    // entry; the generation tells them apart.
    if (!e.inUse || e.inert || e.generation != handle.Generation())
        return nullptr;
    return &e;
}

// Only a root takes orders: a nested entry is driven by its sequence.
Entry* ResolveRoot(const Tween& handle)
{
    Entry* e = Resolve(handle);
    return e && e->parent == NoIndex ? e : nullptr;
}

TweenRecord* ResolveRootTween(const Tween& handle)
{
    Entry* e = ResolveRoot(handle);
    return e && !e->isSequence ? static_cast<TweenRecord*>(e) : nullptr;
}

// Gives null for an entry that has since been nested as well as for one that ended, so lists of
// references may go stale and are filtered through here.
Entry* ResolveRootRef(const RootRef& ref)
{
    Entry& e = EntryAt(ref.slot);
    if (!e.inUse || e.inert || e.generation != ref.generation || e.parent != NoIndex)
        return nullptr;
    return &e;
}

double SafeSeconds(float seconds)
{
    return std::isfinite(seconds) && seconds > 0 ? double(seconds) : 0.0;
}

// Where Complete() lands: the end of the last pass, or of the pass under way when the loop is endless.
double CompletionPosition(const Entry& e)
{
    const double span = Span(e);
    if (!std::isinf(span))
        return span;
    // An endless entry has no last pass, so the pass under way is worked out from the position
    // without the delay. With delay 1, duration 2 and position 6.5, floor(5.5 / 2) is pass 2 and
    // the result is 1 + 3 * 2 = 7. A sequence not yet entered has pass -1, which counts as 0.
    double pass = 0;
    if (e.isSequence)
        pass = double(std::max<int64_t>(0, static_cast<const SequenceRecord&>(e).pass));
    else if (e.duration > 0)
        pass = std::floor(std::max(0.0, e.position - e.delay) / e.duration);
    return e.delay + (pass + 1) * e.duration;
}

void CompleteRoot(uint32_t slot)
{
    EngineScope scope;
    Entry& e = EntryAt(slot);
    // The new epoch stops an older sweep over this entry, for example when a callback inside a
    // sequence completes that sequence. It has to rise before Sweep::Of, so that the sweep taken
    // here belongs to the new epoch.
    ++e.epoch;
    const Sweep sweep = Sweep::Of(e);
    const double end = CompletionPosition(e);
    if (e.isSequence) {
        SequenceForward(slot & ~SequenceBit, end, sweep, true);
    } else {
        auto& r = static_cast<TweenRecord&>(e);
        // For an endless tween the end of one pass is also the start of the next, so applying that
        // position could give the start value. ApplyTweenPassEnd is used there instead.
        if (std::isinf(Span(r)))
            ApplyTweenPassEnd(r);
        else
            ApplyTween(r, end);
        r.position = end;
    }
    // A callback may have ended it already (a kill wins); otherwise it ends here, completed.
    if (e.inUse && e.generation == sweep.generation)
        Finish(slot, true, false);
}

// Erasing moves later references down, so this must not run while Update is walking the list by
// index. The flag lets calls with nothing to trim return at once.
void CompactRoots()
{
    Store& store = GetStore();
    if (!store.staleRoots)
        return;
    store.staleRoots = false;
    std::erase_if(store.roots, [](const RootRef& ref) { return ResolveRootRef(ref) == nullptr; });
}

void AddRoot(uint32_t slot, uint32_t generation)
{
    Store& store = GetStore();
    // Tweens made and killed between frames leave stale entries; trim them before the list grows far.
    const size_t live = size_t(store.activeTweens + store.activeSequences);
    // With 10 active entries the trim starts above 84 references. The caller has already counted
    // the new entry, and nested entries count as live too, which makes the limit looser.
    if (!store.updating && store.roots.size() > 2 * live + 64)
        CompactRoots();
    store.roots.push_back({slot, generation});
}

} // namespace

// ---- 2 Tween (handle) operations ---------------------------------------------------------------------------

bool Tween::IsActive() const
{
    return Resolve(*this) != nullptr;
}

bool Tween::IsPlaying() const
{
    const Entry* e = Resolve(*this);
    if (!e)
        return false;
    // Climbs to the outermost sequence, since its pause flag alone decides: AddChild clears the
    // child's flag, and Pause does not resolve a nested handle.
    while (e->parent != NoIndex)
        e = &SequenceAt(e->parent);
    return !e->paused;
}

// Sequences play their time linearly: an ease applies to the tweens inside.
Tween& Tween::SetEase(Ease ease)
{
    if (TweenRecord* r = ResolveRootTween(*this))
        r->ease = ease;
    return *this;
}

Tween& Tween::SetEaseParams(float overshootOrAmplitude, float period)
{
    if (TweenRecord* r = ResolveRootTween(*this)) {
        r->easeAmplitude = overshootOrAmplitude;
        r->easePeriod = period;
    }
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type)
{
    if (Entry* e = ResolveRoot(*this)) {
        e->loops = loops < 0 ? -1 : std::max(1, loops);
        e->loopType = type;
    }
    return *this;
}

Tween& Tween::SetUnscaled(bool unscaled)
{
    if (Entry* e = ResolveRoot(*this))
        e->unscaled = unscaled;
    return *this;
}

Tween& Tween::SetDelay(float seconds)
{
    if (Entry* e = ResolveRoot(*this))
        e->delay = SafeSeconds(seconds);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback)
{
    if (Entry* e = ResolveRoot(*this))
        e->onComplete = std::move(callback);
    return *this;
}

Tween& Tween::OnKill(std::function<void()> callback)
{
    if (Entry* e = ResolveRoot(*this))
        e->onKill = std::move(callback);
    return *this;
}

void Tween::Kill(bool complete)
{
    if (!ResolveRoot(*this))
        return;
    if (complete)
        CompleteRoot(_slot);
    else
        Finish(_slot, false, false);
}

void Tween::Complete()
{
    if (ResolveRoot(*this))
        CompleteRoot(_slot);
}

void Tween::Pause()
{
    if (Entry* e = ResolveRoot(*this)) {
        e->paused = true;
        ++e->epoch; // a sweep under way (this was called from a callback) stops where it is
    }
}

void Tween::Play()
{
    if (Entry* e = ResolveRoot(*this))
        e->paused = false;
}

void Tween::Rewind()
{
    Entry* e = ResolveRoot(*this);
    if (!e)
        return;
    EngineScope scope;
    ++e->epoch;
    e->paused = true;
    // Clearing touched makes the next Update after Play apply values even at a zero step. A
    // tween's position includes its delay, so going back to 0 makes it wait through the delay
    // again.
    e->touched = false;
    if (e->isSequence) {
        SequenceRewind(_slot & ~SequenceBit, Sweep::Of(*e));
    } else {
        e->position = 0;
        ApplyTweenStart(static_cast<TweenRecord&>(*e));
    }
}

float Tween::Duration(bool includeLoops) const
{
    const Entry* e = Resolve(*this);
    if (!e)
        return 0;
    const double passes = includeLoops && e->loops > 1 ? e->loops : 1;
    return float(e->duration * passes);
}

float Tween::Elapsed() const
{
    const Entry* e = Resolve(*this);
    return e ? float(std::max(0.0, e->position - e->delay)) : 0.f;
}

// ---- 3 Sequence building -------------------------------------------------------------------------------------

namespace {

// Only a sequence that is not itself nested can be built on.
SequenceRecord* Buildable(const Sequence& handle, uint32_t& index)
{
    if (!(handle.Slot() & SequenceBit))
        return nullptr;
    Entry* e = ResolveRoot(handle);
    if (!e)
        return nullptr;
    index = handle.Slot() & ~SequenceBit;
    return static_cast<SequenceRecord*>(e);
}

void InsertItem(SequenceRecord& s, SequenceItem item)
{
    // upper_bound puts the new item behind others at the same time, so they keep the order in
    // which they were added. With items at 0, 0.3 and 0.3, another at 0.3 goes to index 3.
    const auto at = std::upper_bound(s.items.begin(), s.items.end(), item.at,
                                     [](double t, const SequenceItem& i) { return t < i.at; });
    s.items.insert(at, std::move(item));
    // The callback list holds indexes into items, and an insertion shifts those behind it, so the
    // list is built again.
    s.callbacks.clear();
    for (size_t i = 0; i < s.items.size(); ++i)
        if (s.items[i].child == NoIndex)
            s.callbacks.push_back(uint32_t(i));
}

void AddChild(const Sequence& handle, const Tween& child, double at, bool setsJoinPoint)
{
    uint32_t index = 0;
    SequenceRecord* s = Buildable(handle, index);
    if (!s)
        return;
    Entry* c = Resolve(child);
    if (!c)
        return; // a tween that already ended adds nothing
    assert(c->parent == NoIndex && "this tween already plays inside a sequence; make a new one");
    assert(child.Slot() != handle.Slot() && "a sequence cannot contain itself");
    if (c->parent != NoIndex || child.Slot() == handle.Slot())
        return;
    // From here the child no longer resolves as a root, so Update passes over its old reference,
    // and staleRoots has that reference trimmed later.
    c->parent = index;
    c->paused = false;
    GetStore().staleRoots = true;
    if (c->isSequence) {
        auto& inner = static_cast<SequenceRecord&>(*c);
        inner.pass = -1;
        inner.cursor = 0;
        inner.position = 0;
    } else {
        c->position = -1; // not reached yet
    }
    at = std::max(0.0, at);
    // The span is read once, which is enough because delay and loop calls on a nested handle have
    // no effect. After AppendInterval(0.1), appending a single-pass tween of 0.3 puts it at 0.1
    // and makes the duration 0.4; joining one of 0.5 puts it at 0.1 too and makes the duration
    // 0.6. An endless child makes the duration infinite.
    const double span = Span(*c);
    InsertItem(*s, {at, span, child.Slot(), nullptr});
    s->duration = std::max(s->duration, at + span);
    if (setsJoinPoint)
        s->lastStart = at;
}

} // namespace

Sequence& Sequence::Append(Tween tween)
{
    uint32_t index = 0;
    if (SequenceRecord* s = Buildable(*this, index))
        AddChild(*this, tween, s->duration, true);
    return *this;
}

Sequence& Sequence::Join(Tween tween)
{
    uint32_t index = 0;
    if (SequenceRecord* s = Buildable(*this, index))
        AddChild(*this, tween, s->lastStart, false);
    return *this;
}

Sequence& Sequence::Insert(float atSeconds, Tween tween)
{
    AddChild(*this, tween, SafeSeconds(atSeconds), true);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds)
{
    uint32_t index = 0;
    if (SequenceRecord* s = Buildable(*this, index)) {
        s->lastStart = s->duration;
        s->duration += SafeSeconds(seconds);
    }
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds)
{
    uint32_t index = 0;
    if (SequenceRecord* s = Buildable(*this, index)) {
        const double shift = SafeSeconds(seconds);
        // Every item moves by the same amount, so the sort order and the callback indexes stay
        // valid without a rebuild.
        for (SequenceItem& item : s->items)
            item.at += shift;
        s->lastStart += shift;
        s->duration += shift;
    }
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback)
{
    uint32_t index = 0;
    if (SequenceRecord* s = Buildable(*this, index))
        InsertItem(*s, {s->duration, 0, NoIndex, std::move(callback)});
    return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> callback)
{
    uint32_t index = 0;
    if (SequenceRecord* s = Buildable(*this, index)) {
        const double at = SafeSeconds(atSeconds);
        InsertItem(*s, {at, 0, NoIndex, std::move(callback)});
        // A callback placed past the end lengthens the sequence so that it is reached: at 1 in a
        // sequence of 0.4, the duration becomes 1.
        s->duration = std::max(s->duration, at);
    }
    return *this;
}

// ---- 4 Factories ---------------------------------------------------------------------------------------------

namespace {

// Sets only what the tween factories have in common; the other fields must hold their defaults
// when Allocate hands the record out. KillAll and NodeDestroyed search by the node given here, and
// null leaves the tween without an owner.
TweenRecord& NewRecord(Target target, Node* node, float durationSeconds, uint32_t& slot)
{
    Store& store = GetStore();
    slot = store.tweens.Allocate();
    TweenRecord& r = store.tweens[slot];
    r.inUse = true;
    r.target = target;
    r.node = node;
    r.duration = SafeSeconds(durationSeconds);
    // NaN compares unequal to every number, so no first value can look like a repeat of the last
    // one.
    r.lastValue = std::numeric_limits<float>::quiet_NaN();
    ++store.activeTweens;
    AddRoot(slot, r.generation);
    return r;
}

Tween Make(Target target, Node& node, Vec3 to, float durationSeconds)
{
    uint32_t slot = 0;
    TweenRecord& r = NewRecord(target, &node, durationSeconds, slot);
    r.to = to;
    return Tween(slot, r.generation);
}

} // namespace

namespace Tweens {

Tween Move(Node& node, Vec3 worldTarget, float durationSeconds)
{
    return Make(Target::WorldPosition, node, worldTarget, durationSeconds);
}

Tween LocalMove(Node& node, Vec3 localTarget, float durationSeconds)
{
    return Make(Target::LocalPosition, node, localTarget, durationSeconds);
}

Tween LocalMoveX(Node& node, float x, float durationSeconds)
{
    return Make(Target::LocalX, node, {x, 0, 0}, durationSeconds);
}

Tween LocalMoveY(Node& node, float y, float durationSeconds)
{
    return Make(Target::LocalY, node, {0, y, 0}, durationSeconds);
}

Tween LocalRotate(Node& node, Vec3 eulerDegrees, float durationSeconds)
{
    return Make(Target::LocalEuler, node, eulerDegrees, durationSeconds);
}

Tween Scale(Node& node, Vec3 target, float durationSeconds)
{
    return Make(Target::LocalScale, node, target, durationSeconds);
}

Tween Fade(Sprite& sprite, float alpha, float durationSeconds)
{
    uint32_t slot = 0;
    TweenRecord& r = NewRecord(Target::SpriteAlpha, &sprite.GetNode(), durationSeconds, slot);
    r.sprite = &sprite;
    r.to.x = alpha;
    return Tween(slot, r.generation);
}

Tween Fade(TextLabel& label, float alpha, float durationSeconds)
{
    uint32_t slot = 0;
    TweenRecord& r = NewRecord(Target::TextAlpha, &label.GetNode(), durationSeconds, slot);
    r.text = &label;
    r.to.x = alpha;
    return Tween(slot, r.generation);
}

Tween PunchPosition(Node& node, Vec3 punch, float durationSeconds, int vibrato, float elasticity)
{
    uint32_t slot = 0;
    TweenRecord& r = NewRecord(Target::Punch, &node, durationSeconds, slot);
    r.to = punch;
    r.vibrato = std::max(0, vibrato);
    r.elasticity = std::clamp(elasticity, 0.f, 1.f);
    return Tween(slot, r.generation);
}

Tween Path(Node& node, std::vector<Vec3> worldWaypoints, float durationSeconds, bool closed)
{
    uint32_t slot = 0;
    TweenRecord& r = NewRecord(Target::Path, &node, durationSeconds, slot);
    r.path = std::move(worldWaypoints);
    r.closedPath = closed;
    return Tween(slot, r.generation);
}

Tween Value(float from, float to, float durationSeconds, std::function<void(float)> setter, Node* owner)
{
    uint32_t slot = 0;
    TweenRecord& r = NewRecord(Target::Value, owner, durationSeconds, slot);
    r.from.x = from;
    r.to.x = to;
    r.setter = std::move(setter);
    r.started = true; // nothing to capture
    return Tween(slot, r.generation);
}

Sequence NewSequence(Node* owner)
{
    Store& store = GetStore();
    const uint32_t index = store.sequences.Allocate();
    SequenceRecord& s = store.sequences[index];
    s.inUse = true;
    s.isSequence = true;
    s.node = owner;
    ++store.activeSequences;
    AddRoot(index | SequenceBit, s.generation);
    return Sequence(index | SequenceBit, s.generation);
}

// ---- 5 Update, kills and counts ------------------------------------------------------------------------------

namespace {

// Every active entry that targets or is owned by `node`, roots and nested alike.
std::vector<RootRef> EntriesOf(const Node& node)
{
    // Collects references before anything is ended, since callbacks that run while ending may
    // change the pools. It goes through whole pools, so the cost follows their capacity and not
    // the number of tweens on the node; a pool with no active entries is skipped.
    std::vector<RootRef> found;
    Store& store = GetStore();
    if (store.activeTweens > 0)
        for (uint32_t i = 0, n = store.tweens.Capacity(); i < n; ++i) {
            const TweenRecord& r = store.tweens[i];
            if (r.inUse && !r.inert && r.node == &node)
                found.push_back({i, r.generation});
        }
    if (store.activeSequences > 0)
        for (uint32_t i = 0, n = store.sequences.Capacity(); i < n; ++i) {
            const SequenceRecord& s = store.sequences[i];
            if (s.inUse && !s.inert && s.node == &node)
                found.push_back({i | SequenceBit, s.generation});
        }
    return found;
}

// Roots first: a nested entry that ends with its sequence is not counted again.
int EndEntriesOf(Node& node, bool complete, bool silent)
{
    EngineScope scope;
    const std::vector<RootRef> found = EntriesOf(node);
    int ended = 0;
    // If the node owns a sequence and a tween inside it, the first round ends the sequence and the
    // tween with it, and the count is 1. A tween inside a sequence not tied to the node is
    // neutralized in the second round, without ending that sequence here; `complete` makes no
    // difference to it.
    for (bool roots : {true, false})
        for (const RootRef& ref : found) {
            const Entry& e = EntryAt(ref.slot);
            if (!e.inUse || e.inert || e.generation != ref.generation)
                continue; // already ended
            if ((e.parent == NoIndex) != roots)
                continue;
            ++ended;
            if (!roots)
                Neutralize(ref.slot, silent);
            else if (complete)
                CompleteRoot(ref.slot);
            else
                Finish(ref.slot, false, silent);
        }
    return ended;
}

std::vector<RootRef> LiveRoots()
{
    // A copy, because ending an entry can run callbacks that add to the store's list while it is
    // being walked. Entries made by those callbacks are not in the copy, so KillEverything leaves
    // them alive.
    std::vector<RootRef> live;
    for (const RootRef& ref : GetStore().roots)
        if (ResolveRootRef(ref))
            live.push_back(ref);
    return live;
}

} // namespace

int KillAll(Node& node, bool complete)
{
    return EndEntriesOf(node, complete, false);
}

void NodeDestroyed(Node& node)
{
    EndEntriesOf(node, false, true);
}

int KillEverything(bool complete)
{
    EngineScope scope;
    int ended = 0;
    for (const RootRef& ref : LiveRoots()) {
        if (!ResolveRootRef(ref))
            continue;
        ++ended;
        if (complete)
            CompleteRoot(ref.slot);
        else
            Finish(ref.slot, false, false);
    }
    return ended;
}

void Clear()
{
    EngineScope scope;
    for (const RootRef& ref : LiveRoots())
        if (ResolveRootRef(ref))
            Finish(ref.slot, false, true);
    // During Update the list has to keep its length, since Update indexes up to a count it took
    // before its loop; ended references are left for its trim at the end.
    if (!GetStore().updating) {
        GetStore().roots.clear();
        GetStore().staleRoots = false;
    }
}

void Update(float scaledDeltaSeconds, float unscaledDeltaSeconds)
{
    Store& store = GetStore();
    assert(!store.updating && "Tweens::Update runs once per frame from the frame loop, not from a tween callback");
    if (store.updating)
        return;
    EngineScope scope;
    struct Updating
    {
        Store& store;
        explicit Updating(Store& s) : store(s) { store.updating = true; }
        ~Updating() { store.updating = false; }
    } updating(store);

    // Tweens made by callbacks during this pass join the list behind `count`: they start next frame.
    const size_t count = store.roots.size();
    for (size_t i = 0; i < count; ++i) {
        // Copied, because a callback can add a root and make the vector move its storage.
        const RootRef ref = store.roots[i];
        Entry* e = ResolveRootRef(ref);
        if (!e || e->paused)
            continue;
        double dt = e->unscaled ? unscaledDeltaSeconds : scaledDeltaSeconds;
        // Written this way round so that NaN fails the test and becomes 0 along with negative
        // steps.
        if (!(dt > 0))
            dt = 0;
        // A first update captures the start values even at time scale 0; after that a zero step does nothing.
        if (dt == 0 && e->touched)
            continue;
        e->touched = true;
        const Sweep sweep = Sweep::Of(*e);
        const double target = e->position + dt;
        if (e->isSequence) {
            // False means the sweep was stopped, for instance by a callback that paused or killed
            // the sequence, so neither the position nor the end may be written over what it did.
            if (!SequenceForward(ref.slot & ~SequenceBit, target, sweep))
                continue;
            e->position = target;
        } else {
            // Stored before the value is applied, so that a setter that rewinds the tween is not
            // overwritten afterwards. Stopped is asked before the entry is used again, since the
            // setter may have ended it.
            e->position = target;
            ApplyTween(static_cast<TweenRecord&>(*e), target);
            if (sweep.Stopped())
                continue;
        }
        // With delay 0.1 and duration 0.25, a single pass has a span of 0.35, so a step to 0.36
        // finishes it. An endless span is infinite and is not reached.
        if (target >= Span(*e))
            Finish(ref.slot, true, false);
    }
    CompactRoots();
}

int ActiveTweenCount()
{
    return GetStore().activeTweens;
}

int ActiveSequenceCount()
{
    return GetStore().activeSequences;
}

int PlayingCount(bool countEndless)
{
    int playing = 0;
    for (const RootRef& ref : GetStore().roots) {
        const Entry* e = ResolveRootRef(ref);
        // Looks at the outer entry's own loops only: an endless tween inside a sequence does not
        // make that sequence count as endless.
        if (e && !e->paused && (countEndless || e->loops >= 0))
            ++playing;
    }
    return playing;
}

void SetCapacity(int tweens, int sequences)
{
    Store& store = GetStore();
    // Negative sizes are raised to 0 before the cast, where -1 would turn into a huge unsigned
    // number.
    store.tweens.Reserve(uint32_t(std::max(0, tweens)));
    store.sequences.Reserve(uint32_t(std::max(0, sequences)));
}

int Capacity(bool sequences)
{
    Store& store = GetStore();
    return int(sequences ? store.sequences.Capacity() : store.tweens.Capacity());
}

} // namespace Tweens

} // namespace Tindra::Host
