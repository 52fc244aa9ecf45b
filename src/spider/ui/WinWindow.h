#pragma once
// The window shown once a won game's cards have landed: the suit mode, this game's score, time and moves
// beside the bests, a daily-deal variant with the day and the month's cup progress, and share, daily deals
// and done. Every way of closing it (done, the back key, the backdrop) ends in a new random deal, once the
// close slide has finished. Layout: assets/designer/windows/WinWindow.json (a portrait and a landscape tree
// with the same paths, see the constants in WinWindow.cpp). Main thread only.
//
// How the HUD uses it: on the hub's ShowWinWindow, find the window by name and hand it the hub's values:
//     if (auto* win = dynamic_cast<WinWindow*>(manager.FindWindow("WinWindow")))
//         win->ShowResult(parameters);
// ShowResult fills CurrentScore, CurrentTime and CurrentMoves from the first three values, calls Prepare
// with the other four and opens the window through its manager. The pieces stay public for a caller that
// has the values already: set the three Current fields, call Prepare, then open the window.
#include "common/model/CardEnums.h"
#include "common/model/DailyDeal.h"
#include "host/Routine.h"
#include "host/Tween.h"
#include "ui/UIWindow.h"

#include <any>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Tindra::Common {
class Communicator;
class StatisticsManager;
} // namespace Tindra::Common

namespace Tindra::Spider::UI {

// The entrance of the window's panel: the ribbon swells and settles, the frame and the results fade in,
// the buttons follow, then the title and the suit mode grow into place. Runs on game time.
class WinWindowAnimation
{
  public:
    // Every element may be missing from a layout; what is missing is left out of the animation.
    void Bind(Tindra::UI::Widget* congratulationsLabel, Tindra::UI::Widget* suitsModeLabel, Tindra::UI::Widget* grid,
              Tindra::UI::Widget* strip, Tindra::UI::Widget* frame, Tindra::UI::Widget* buttonsBar);
    void Reset();
    // Resets and starts again from the first step; "Victory" sounds at its start.
    void Play();
    void Kill(bool complete = false) { _sequence.Kill(complete); }
    bool IsPlaying() const { return _sequence.IsActive(); }

  private:
    Tindra::UI::Widget *_congratulationsLabel = nullptr, *_suitsModeLabel = nullptr, *_grid = nullptr,
                       *_strip = nullptr, *_frame = nullptr, *_buttonsBar = nullptr;
    Host::Sequence _sequence;
};

class WinWindow final : public Tindra::UI::UIScaledWindow, public Host::RoutineOwner
{
  public:
    // What the window asks of the services; a link left empty does nothing.
    struct Links
    {
        // The statistics whose HighScore, BestTime and LeastMoves refer to the mode just played.
        std::function<const Common::StatisticsManager*()> statistics;
        // The app's localised name and the two store links, for the share text.
        std::function<std::string()> appName, iosShareLink, androidShareLink;
        // The system share dialog (title, text); the stand-in puts the text on the clipboard. Then the
        // "Share the Fun" achievement and the analytics of a shared result.
        std::function<void(const std::string& title, const std::string& text)> share;
        std::function<void()> afterShare;
        // At the end of the close slide: the rating prompt when it is due, else an interstitial.
        std::function<void()> afterClose;
        // The medium-rectangle advertisement beside the window: shown while it is open.
        std::function<void(bool show)> mediumRectangle;
    };

    // The hub must outlive the window.
    WinWindow(Common::Communicator& hub, Links links = {});
    ~WinWindow() override;

    // Set before opening (ShowResult does it).
    int CurrentScore = 0;
    float CurrentTime = 0; // seconds
    int CurrentMoves = 0;

    // The hub's seven ShowWinWindow values (score, seconds, moves, SuitCountMode, DealType, the daily
    // deal or empty, its earlier results or empty): fills the window and opens it. False, and nothing
    // opens, when the first five are not of those types or the window has no manager yet.
    bool ShowResult(const std::vector<std::any>& parameters);
    // Fills the labels. dailyDeal is required for a daily deal (without it the regular layout shows);
    // oldWinLevelResults are the day's results before this game, none on its first win.
    void Prepare(Common::SuitCountMode suitCountMode, Common::DealType dealType,
                 const std::optional<Klondike::DailyDeal>& dailyDeal,
                 const std::optional<Klondike::WinLevelResults>& oldWinLevelResults);

    // --- buttons ---
    void OnShareButtonClicked();
    void OnDailyDealButtonClicked();
    void OnDoneButtonClicked();

    void Open(const std::function<void()>& done) override;
    void Close(const std::function<void()>& done) override;
    void HandleOrientationChanged(Tindra::UI::Orientation orientation, Host::Vec2 screenSize) override;
    void OnLocalizeCall() override;

    // What the last share handed to the share dialog; empty before the first.
    const std::string& LastSharedText() const { return _lastSharedText; }
    const WinWindowAnimation& Animation() const { return _winWindowAnimation; }
    Common::SuitCountMode ShownSuitCountMode() const { return _suitCountMode; }
    Common::DealType ShownDealType() const { return _dealType; }

  protected:
    void OnCreated() override;
    void AfterPlacement() override;

  private:
    void SetSuitModeLabel();
    void PlacePanel();
    Host::Routine ShowShareNote();

    Common::Communicator& _hub;
    Links _links;
    Common::SuitCountMode _suitCountMode = Common::SuitCountMode::OneSuit;
    Common::DealType _dealType = Common::DealType::Random;
    bool _isDaily = false;
    Tindra::UI::Orientation _orientation = Tindra::UI::Orientation::Unknown;
    WinWindowAnimation _winWindowAnimation;
    std::string _lastSharedText;
    Host::RoutineHandle _noteRoutine;
};

} // namespace Tindra::Spider::UI
