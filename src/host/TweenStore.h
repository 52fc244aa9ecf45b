#pragma once
// Private to the tween engine (Tween.cpp, TweenPlayback.cpp): the records behind the handles and their pools.
//
// Records live in fixed chunks that never move, so a reference stays valid across a user callback even
// when the callback makes the pool grow; whether the record still means the same tween is answered by
// its generation. A slot is recycled at once when its tween ends; the generation bump makes every old
// handle (and every stale entry of the root list) miss it.
#include "host/Tween.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Tindra::Host::TweenDetail {

constexpr uint32_t SequenceBit = 0x80000000u; // set in the slot of a sequence handle
constexpr uint32_t NoIndex = 0xffffffffu;
constexpr Ease DefaultEase = Ease::OutQuad;

// What a tween writes.
enum class Target : uint8_t
{
    WorldPosition,
    LocalPosition,
    LocalX,
    LocalY,
    LocalEuler,
    LocalScale,
    SpriteAlpha,
    TextAlpha,
    Value,
    Punch,
    Path
};

// Playback state shared by tweens and sequences.
struct Entry
{
    uint32_t generation = 1;
    bool inUse = false;
    bool inert = false; // nested, and its node died or was killed: plays nothing, handle inactive
    bool isSequence = false;
    bool paused = false;
    bool unscaled = false;
    bool touched = false;      // updated at least once since created or rewound
    uint32_t parent = NoIndex; // the sequence that drives it
    uint32_t epoch = 0;        // bumped when a handle call changes a root's playback (stops a sweep under way)
    // Seconds played, delay included. A root counts its own clock; a nested entry counts from its start
    // inside the parent (a nested tween uses -1 for "not reached in this pass of the parent").
    double position = 0;
    double delay = 0;
    double duration = 0; // one pass
    int loops = 1;       // -1 = endless (counts as 1 inside a sequence)
    LoopType loopType = LoopType::Restart;
    Node* node = nullptr; // KillAll matches this: the target's node, or the owner
    std::function<void()> onComplete, onKill;
};

struct TweenRecord : Entry
{
    Target target = Target::Value;
    Ease ease = DefaultEase;
    float easeAmplitude = 1.70158f, easePeriod = 0;
    bool started = false; // start values captured
    Sprite* sprite = nullptr;
    TextLabel* text = nullptr;
    Vec3 from{}, to{};
    float lastValue = 0; // Value tweens: what the setter received last
    std::function<void(float)> setter;
    int vibrato = 10;
    float elasticity = 1;
    bool closedPath = false;
    std::vector<Vec3> path;         // waypoints; after the start, the whole polyline from the start point
    std::vector<float> pathLengths; // cumulative length at each point of the polyline
};

struct SequenceItem
{
    double at = 0;            // start in the sequence's pass
    double span = 0;          // the child's delay plus all its passes; 0 for a callback
    uint32_t child = NoIndex; // index with SequenceBit for a nested sequence; NoIndex for a callback
    std::function<void()> callback;
};

struct SequenceRecord : Entry
{
    std::vector<SequenceItem> items; // by start time, then by insertion
    std::vector<uint32_t> callbacks; // indexes into items of the callbacks, in item order
    double lastStart = 0;            // where Join puts the next child
    int64_t pass = -1;               // -1 before the first pass began
    uint32_t cursor = 0;             // callbacks of this pass already fired, counted in the pass's direction
};

template <typename Record> class Pool
{
  public:
    static constexpr uint32_t ChunkShift = 6, ChunkSize = 1u << ChunkShift;

    Record& operator[](uint32_t index) { return _chunks[index >> ChunkShift][index & (ChunkSize - 1)]; }
    uint32_t Capacity() const { return uint32_t(_chunks.size()) * ChunkSize; }
    int Used() const { return _used; }

    void Reserve(uint32_t count)
    {
        while (Capacity() < count)
            Grow();
    }
    uint32_t Allocate()
    {
        if (_free.empty())
            Grow();
        const uint32_t index = _free.back();
        _free.pop_back();
        ++_used;
        return index;
    }
    void Free(uint32_t index)
    {
        _free.push_back(index);
        --_used;
    }

  private:
    void Grow()
    {
        const uint32_t first = Capacity();
        _chunks.push_back(std::make_unique<Record[]>(ChunkSize));
        // Lowest slots first, so that a fresh pool hands out 0, 1, 2 ...
        for (uint32_t i = ChunkSize; i-- > 0;)
            _free.push_back(first + i);
    }

    std::vector<std::unique_ptr<Record[]>> _chunks;
    std::vector<uint32_t> _free;
    int _used = 0;
};

struct RootRef
{
    uint32_t slot; // SequenceBit | index for a sequence
    uint32_t generation;
};

struct Store
{
    Pool<TweenRecord> tweens;
    Pool<SequenceRecord> sequences;
    std::vector<RootRef> roots; // standalone tweens and outer sequences, in creation order; may hold stale refs
    bool staleRoots = false;    // a root ended or was nested since the list was last trimmed
    int activeTweens = 0, activeSequences = 0;
    bool updating = false;
    // Functions of ended tweens, kept until no engine code runs: a setter or callback may be the very code
    // that ended its tween, and destroying what it captured could re-enter the engine mid-change.
    std::vector<std::function<void()>> retiredCallbacks;
    std::vector<std::function<void(float)>> retiredSetters;
    std::vector<std::vector<SequenceItem>> retiredItems;
    int depth = 0; // nesting of EngineScope
};

Store& GetStore();

inline TweenRecord& TweenAt(uint32_t index)
{
    return GetStore().tweens[index];
}
inline SequenceRecord& SequenceAt(uint32_t index)
{
    return GetStore().sequences[index];
}
inline Entry& EntryAt(uint32_t slot)
{
    if (slot & SequenceBit)
        return SequenceAt(slot & ~SequenceBit);
    return TweenAt(slot);
}

// Every engine entry point that may run user code holds one: functions of ended tweens are destroyed only
// when the outermost scope closes, never while one of them may still be running.
class EngineScope
{
  public:
    EngineScope();
    ~EngineScope();
    EngineScope(const EngineScope&) = delete;
    EngineScope& operator=(const EngineScope&) = delete;
};

// A sweep of one root's timeline: it stops as soon as user code ended that root or changed its playback
// through a handle (pause, rewind, complete). Silent sweeps move the playhead without running callbacks.
struct Sweep
{
    Entry* root;
    uint32_t generation, epoch;
    bool silent = false;

    static Sweep Of(Entry& root) { return {&root, root.generation, root.epoch}; }
    bool Stopped() const { return !root->inUse || root->generation != generation || root->epoch != epoch; }
};

// Passes a timeline plays; infinite for an endless root, one for an endless nested entry.
double PassCount(const Entry& entry);
// Delay plus every pass; infinite for an endless root.
double Span(const Entry& entry);

// A tween's value at `position` (its own seconds, delay included).
void ApplyTween(TweenRecord& tween, double position);
// The value where the pass under way ends (completing an endless tween).
void ApplyTweenPassEnd(TweenRecord& tween);
// Back to the captured start values (nothing happens before they were captured).
void ApplyTweenStart(TweenRecord& tween);

// Moves a sequence's playhead forward to `target` (its own seconds), running callbacks in order and driving
// its children. `completing` keeps an endless sequence at the end of the pass that `target` ends instead of
// entering the next.
// False when the sweep stopped.
bool SequenceForward(uint32_t index, double target, const Sweep& sweep, bool completing = false);
// Back to the start: children rewound last-first, no callbacks.
bool SequenceRewind(uint32_t index, const Sweep& sweep);
// Children back to their start values, the playhead left where it is (a restarting loop).
bool SequenceRewindChildren(uint32_t index, const Sweep& sweep);

// Ends a root: OnComplete (when completed), then the OnKill of its nested entries, then its own OnKill.
// Silent: no callbacks at all.
void Finish(uint32_t slot, bool completed, bool silent);
// A nested entry stops playing (its node died, or KillAll named it); its parent's timing is kept.
void Neutralize(uint32_t slot, bool silent);

// Runs user code; an exception is logged and swallowed so that one faulty callback cannot stop the others.
void Call(const std::function<void()>& callback);
void Call(const std::function<void(float)>& setter, float value);

} // namespace Tindra::Host::TweenDetail
