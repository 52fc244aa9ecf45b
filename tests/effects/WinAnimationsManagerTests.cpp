/*
 * Tests the manager that stands between the game and a win animation: it starts the animation,
 * passes on orientation changes and skips, and reports the end to the caller. Most tests give it a
 * recording animation that writes each request to a shared trace and lands when told to, so the
 * order of calls can be compared as a list. The last test uses the real figures read from the
 * design file.
 */
#include "effects/WinAnimationsManager.h"
#include "effects/WinTable.h"

#include <string>
#include <vector>

namespace Tindra::Common::Testing {
namespace {

using Trace = std::vector<std::string>;

// Records what the manager asks of its animation; lands at once when told to.
class RecordingAnimation final : public BaseWinAnimation
{
  public:
    explicit RecordingAnimation(Trace& trace, bool landsAtOnce = false) : _trace(trace), _landsAtOnce(landsAtOnce) {}
    // Differs from the Figures type the tests ask for, which shows that the manager plays the
    // animation it was given whatever the request says.
    WinAnimationType Type() const override { return WinAnimationType::FlyAndRotate; }
    void PlayAnimation(const std::vector<Deck*>& decks, Deck&, std::function<void()> onFinished,
                       std::optional<Host::Vec3> target) override
    {
        _trace.push_back("play " + std::to_string(decks.size()) + (target ? " with target" : ""));
        // Stored before the check below, because landing at once needs the callback to be in
        // place.
        _onFinished = std::move(onFinished);
        if (_landsAtOnce)
            Land();
    }
    void Complete() override
    {
        _trace.push_back("complete");
        // After a landing the callback is empty, so a late Complete is recorded but reports
        // nothing a second time.
        if (_onFinished)
            Land();
    }
    void HandleChangeOrientation() override { _trace.push_back("orientation"); }
    void Land()
    {
        // Taken out and cleared before the call. A callback that started a new play would store a
        // new one here, and clearing afterwards would wipe it.
        auto onFinished = std::move(_onFinished);
        _onFinished = nullptr;
        onFinished();
    }

  private:
    Trace& _trace;
    bool _landsAtOnce;
    std::function<void()> _onFinished;
};

class WinManagerTest : public WinTableTest
{
  protected:
    Trace _trace;
    int _completions = 0;
    std::function<void()> Counter()
    {
        return [this] { ++_completions; };
    }
};

TEST_F(WinManagerTest, PlaysItsOwnAnimationWhateverTypeIsAskedAndReportsBackOnce)
{
    MakeWonTable(1);
    auto animation = std::make_unique<RecordingAnimation>(_trace);
    // Taken before ownership moves into the manager. The object itself doesn't move, so the
    // reference holds for as long as the manager keeps the animation.
    RecordingAnimation& recording = *animation;
    WinAnimationsManager manager(std::move(animation));
    manager.ChangeOrientation(); // idle: not forwarded
    manager.PlayAnimation(WinAnimationType::Figures, _foundations, *_dealer, Counter());
    EXPECT_TRUE(manager.IsPlayed());
    manager.ChangeOrientation();
    recording.Land();
    EXPECT_FALSE(manager.IsPlayed());
    EXPECT_EQ(_completions, 1);
    manager.Complete(); // forwarded, harmless
    EXPECT_EQ(_completions, 1);
    // A single "orientation" entry proves that the change made before the play was not passed on.
    EXPECT_EQ(_trace, (Trace{"play 1", "orientation", "complete"}));
}

TEST_F(WinManagerTest, AnAnimationThatLandsAtOnceLeavesTheManagerIdle)
{
    MakeWonTable(1);
    WinAnimationsManager manager(std::make_unique<RecordingAnimation>(_trace, true));
    // The callback fires before this call returns, so the manager must not mark itself as playing
    // after that.
    manager.PlayAnimation(WinAnimationType::Figures, _foundations, *_dealer, Counter(), Host::Vec3{1, 2, 0});
    EXPECT_FALSE(manager.IsPlayed());
    EXPECT_EQ(_completions, 1);
    EXPECT_EQ(_trace, (Trace{"play 1 with target"}));
}

TEST_F(WinManagerTest, WithoutAnAnimationItReportsBackAtOnce)
{
    MakeWonTable(1);
    WinAnimationsManager manager(nullptr);
    manager.Complete();
    manager.PlayAnimation(WinAnimationType::Figures, _foundations, *_dealer, Counter());
    EXPECT_FALSE(manager.IsPlayed());
    EXPECT_EQ(_completions, 1);
}

// The game's composition: the figures animation read from the designer's file, skipped by a touch.
TEST_F(WinManagerTest, ATouchSkipsTheFiguresAndTheEngineHearsOnce)
{
    MakeWonTable();
    WinAnimationsManager manager(WinAnimationFigures::FromFile());
    manager.PlayAnimation(WinAnimationType::Figures, _foundations, *_dealer, Counter());
    Seconds(3);
    EXPECT_TRUE(manager.IsPlayed());
    EXPECT_EQ(_completions, 0);
    manager.Complete();
    EXPECT_FALSE(manager.IsPlayed());
    EXPECT_EQ(_completions, 1);
    ExpectAllLanded();
    manager.Complete();
    // Leaves ample time for anything the skip failed to stop to report a second completion.
    Seconds(20);
    EXPECT_EQ(_completions, 1);
}

} // namespace
} // namespace Tindra::Common::Testing
