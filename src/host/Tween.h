#pragma once
// Tweens and sequences over node transforms, sprite/text opacity and plain values.
//
//   _localMove = Tweens::LocalMove(node, target, 0.25f).SetEase(Ease::OutSine).OnComplete([this] { ... });
//   auto seq = Tweens::NewSequence();
//   seq.AppendInterval(0.1f).Append(Tweens::Move(node, p, 0.3f)).Join(Tweens::Scale(node, s, 0.3f))
//      .AppendCallback([] { ... });
//
// Handles are weak (slot + generation): every call on a handle whose tween has ended is a no-op and
// queries answer "not active". A tween added to a sequence is driven by the sequence (its own handle then
// controls nothing but IsActive). Destroying a node kills the tweens that target it, without completing.
// Pools grow on demand: the initial capacity is a hint, never a limit.
//
// Timing: a tween plays its delay once, then its passes (loops). It reads its start values when the delay
// is over at its first update (inside a sequence: when the playhead first reaches it), so moving a node
// after building a tween and before the next frame moves the start too. Tweens made during an update
// start in the next frame. The default ease is OutQuad; sequences play their own time linearly.
// When a tween ends its handle is already inactive, then OnComplete (if it completed) and OnKill run.
// A sequence's callbacks fire once per pass in time order, however far one frame jumps (backward passes
// of a yoyo loop run them in reverse order); callbacks may make, kill or complete any tween, their own
// sequence included. Main thread only.
#include "host/Math.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Tindra::Host {

class Node;
class Sprite;
class TextLabel;

enum class Ease
{
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    OutSine,
    OutCubic,
    OutQuart,
    // Rises to 1 and falls back each half period; SetEaseParams(flashes, period) shapes it: round(flashes)
    // half-flashes of equal length (at least one), so an odd count ends on the target and an even count
    // back at the start; period 0..1 shrinks the swings toward that end (0 none, 1 to nothing at the end).
    Flash
};

enum class LoopType
{
    Restart,
    Yoyo
};

float Evaluate(Ease ease, float t, float overshootOrAmplitude = 1.70158f, float period = 0.f);

class Tween
{
public:
    Tween() = default;
    Tween(uint32_t slot, uint32_t generation) : _slot(slot), _generation(generation) {}

    bool IsActive() const;  // exists: not yet completed or killed
    bool IsPlaying() const; // active and not paused
    explicit operator bool() const { return IsActive(); }

    // Builders; each returns *this for chaining. Calls after start are allowed.
    Tween& SetEase(Ease ease);
    Tween& SetEaseParams(float overshootOrAmplitude, float period);
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart); // -1 = for ever
    Tween& SetUnscaled(bool unscaled = true);                      // runs on real time
    Tween& SetDelay(float seconds);
    Tween& OnComplete(std::function<void()> callback); // after the last loop, also when Complete() is called
    Tween& OnKill(std::function<void()> callback);     // whenever it ends (completed or killed), except
                                                       // when its node is destroyed (see NodeDestroyed)

    void Kill(bool complete = false); // complete: jump to the end and run OnComplete first
    // Jump to the end values (the end of the last loop; of the loop under way when endless), run
    // OnComplete, end. A sequence first plays every child to its end and runs its pending callbacks in order.
    void Complete();
    void Pause();
    void Play();
    void Rewind(); // back to the start values, paused

    float Duration(bool includeLoops = true) const; // 0 when inactive; infinite loops count one
    float Elapsed() const;

    uint32_t Slot() const { return _slot; }
    uint32_t Generation() const { return _generation; }
    bool operator==(const Tween&) const = default;

protected:
    uint32_t _slot = 0, _generation = 0; // generation 0 is never issued
};

class Sequence : public Tween
{
public:
    Sequence() = default;
    Sequence(uint32_t slot, uint32_t generation) : Tween(slot, generation) {}

    Sequence& Append(Tween tween);                 // after everything so far
    Sequence& Join(Tween tween);                   // at the start of the last appended item
    Sequence& Insert(float atSeconds, Tween tween);
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float atSeconds, std::function<void()> callback);
};

namespace Tweens {

// Targets are read when the tween starts (its first update), like a host tween engine does.
Tween Move(Node& node, Vec3 worldTarget, float durationSeconds);
Tween LocalMove(Node& node, Vec3 localTarget, float durationSeconds);
Tween LocalMoveX(Node& node, float x, float durationSeconds);
Tween LocalMoveY(Node& node, float y, float durationSeconds);
Tween LocalRotate(Node& node, Vec3 eulerDegrees, float durationSeconds);
Tween Scale(Node& node, Vec3 target, float durationSeconds);
Tween Fade(Sprite& sprite, float alpha, float durationSeconds);
Tween Fade(TextLabel& label, float alpha, float durationSeconds);
// Shakes the local position around where it started by `punch`, with `vibrato` oscillations per second of
// duration (at least one), shrinking linearly to nothing; elasticity 0..1 is how far it swings back past the
// start. Ends at the start position.
Tween PunchPosition(Node& node, Vec3 punch, float durationSeconds, int vibrato = 10, float elasticity = 1.f);
// A plain float from `from` to `to`; `setter` receives each value. `owner`, when given, kills the tween
// with that node.
Tween Value(float from, float to, float durationSeconds, std::function<void(float)> setter, Node* owner = nullptr);
Sequence NewSequence(Node* owner = nullptr);
// The world position from where it starts through every waypoint in order along straight segments, at a
// constant speed under a linear ease; closed: back to the start at the end.
Tween Path(Node& node, std::vector<Vec3> worldWaypoints, float durationSeconds, bool closed = false);

// Kills every tween that targets node (or whose owner it is).
int KillAll(Node& node, bool complete = false);
int KillEverything(bool complete = false);
// Called by ~Node: its tweens end silently (neither OnComplete nor OnKill runs), because what their callbacks
// captured is usually being torn down with it. An owner that needs its kill actions kills first.
void NodeDestroyed(Node& node);
// Ends every tween silently (a fresh app, a test).
void Clear();

// Frame phase 5.
void Update(float scaledDeltaSeconds, float unscaledDeltaSeconds);

int ActiveTweenCount();    // standalone and nested tweens that are active
int ActiveSequenceCount();
int PlayingCount(bool countEndless = true); // outer tweens and sequences that advance (not paused)
void SetCapacity(int tweens, int sequences); // reserve; pools still grow past it
int Capacity(bool sequences);                // slots reserved now (starts at 200 tweens, 125 sequences)

} // namespace Tweens

} // namespace Tindra::Host
