/*
 * Drives the HUD on screen: hub events become counter texts, hint lines and panel movements, while
 * button clicks become hub calls or windows opened through the manager. The layout holds two sets
 * of parts, one for portrait and tablets and one for landscape on other devices, and
 * UsesPortraitParts picks the set that is shown, moved and read. OnCreated builds the panels and
 * the hint label, so several handlers check that they exist. While the first-load setting is on,
 * the first opening also starts a prompt that leads, through the rules or directly, to the first
 * deal.
 */
#include "spider/ui/HudWindow.h"

#include "common/Constants.h"
#include "common/StringExtension.h"
#include "events/Communicator.h"
#include "host/Dispatcher.h"
#include "host/FrameLoop.h"
#include "host/Localization.h"
#include "host/Screen.h"
#include "settings/GameSettings.h"
#include "settings/KlondikeGameSettings.h"
#include "spider/SpiderServices.h"
#include "spider/ui/UIHintLabel.h"
#include "ui/UIManagerNew.h"
#include "ui/UIMovableBottomPanel.h"
#include "ui/windows/AlertWindow.h"

namespace Tindra::Spider::UI {

using Tindra::UI::Orientation;
using Tindra::UI::Widget;

namespace {

constexpr const char* BannerPlaceholderPath = "Top/BannerPlaceholder";
constexpr const char* PortraitLabelsPath = "Top/PortraitLabels";
constexpr const char* LandscapeLabelsPath = "LandscapeLabels";
constexpr const char* HintLinePath = "HintLine";
constexpr const char* BottomPanelPath = "BottomPanel";
constexpr const char* SidePanelPath = "SidePanel";
constexpr const char* BottomButtonsPath = "BottomPanel/Buttons";

// The counters row's side padding outside the wide landscape layout.
constexpr float PortraitScoresPadding = 24;
// Between the side panel and the landscape counters.
constexpr float CountersGap = 12;

} // namespace

HudWindow::HudWindow(Common::Communicator& hub, HudLinks links)
    : UIWindow("HudWindow"), _hub(hub), _links(std::move(links))
{
}

HudWindow::~HudWindow()
{
    // The manager goes first (it owns no window and the scene drops it before them), so its events are
    // not touched here.
    StopAllRoutines();
    Common::Communicator::UnregisterHud(this);
}

void HudWindow::OnCreated()
{
    std::vector<Widget*> hintLines, bottomPanels, sidePanels;
    ForEachTree(HintLinePath, [&](Widget& w) { hintLines.push_back(&w); });
    ForEachTree(BottomPanelPath, [&](Widget& w) { bottomPanels.push_back(&w); });
    ForEachTree(SidePanelPath, [&](Widget& w) { sidePanels.push_back(&w); });
    _hintLabel = std::make_unique<UIHintLabel>(std::move(hintLines));
    Tindra::UI::UIMovableBottomPanel::Options bottom;
    // A callback instead of a number, so the panel can ask for the inset whenever it needs it; it
    // is 0 while the window has no manager.
    bottom.bottomInset = [this] { return Manager() ? Manager()->DzOffsetMinScaled().y : 0.f; };
    _movableBottomPanel = std::make_unique<Tindra::UI::UIMovableBottomPanel>(std::move(bottomPanels), bottom);
    Tindra::UI::UIMovableBottomPanel::Options side;
    side.isSidePanel = true;
    side.isLeftHanded = [] { return Klondike::KlondikeGameSettings::IsLeftHanded(); };
    _movableSidePanel = std::make_unique<Tindra::UI::UIMovableBottomPanel>(std::move(sidePanels), side);
    BindButtons(BottomPanelPath);
    BindButtons(SidePanelPath);
}

// Both panels are bound to the same button names and handlers, e.g. BottomPanel/Buttons/Hint and
// SidePanel/Buttons/Hint, so a click means the same in either layout.
void HudWindow::BindButtons(const std::string& panel)
{
    const std::string at = panel + "/Buttons/";
    OnClick(at + "Play", [this] { OnPlayButtonClicked(); });
    OnClick(at + "Hint", [this] { OnHintButtonClicked(); });
    OnClick(at + "Undo", [this] { OnUndoButtonClicked(); });
    OnClick(at + "Redo", [this] { OnRedoButtonClicked(); });
    OnClick(at + "Settings", [this] { OnSettingsButtonClicked(); });
    OnClick(at + "Statistics", [this] { OnStatisticsButtonClicked(); });
    OnClick(at + "MoreGames", [this] { OnMoreGamesButtonClicked(); });
}

// --- buttons -------------------------------------------------------------------------------------------

void HudWindow::OnPlayButtonClicked()
{
    if (_gameState != Common::GameState::Dealing)
        OpenByName("PauseWindow");
}

void HudWindow::OnHintButtonClicked()
{
    _hub.Hint();
}

void HudWindow::OnUndoButtonClicked()
{
    _hub.Undo();
}

void HudWindow::OnRedoButtonClicked()
{
    _hub.Redo();
}

void HudWindow::OnSettingsButtonClicked()
{
    OpenByName("SettingsWindow");
}

void HudWindow::OnStatisticsButtonClicked()
{
    OpenByName("StatisticsWindow");
}

void HudWindow::OnMoreGamesButtonClicked()
{
    const std::string url = _links.publisherPage ? _links.publisherPage() : std::string();
    if (_links.openLink && !url.empty())
        _links.openLink(url);
    if (_links.analytics)
        _links.analytics->LogEvent(Common::Constants::Analytics::Category::Info,
                                   Common::Constants::Analytics::Names::MoreGames, {}, std::nullopt);
}

void HudWindow::OnHideButtonClicked()
{
    HandleBackgroundClicked();
}

void HudWindow::OpenByName(const std::string& name)
{
    if (!Manager())
        return;
    if (Tindra::UI::UIWindow* window = Manager()->FindWindow(name))
        Manager()->OpenWindow(*window);
}

void HudWindow::HandleExitClicked()
{
    if (_gameState == Common::GameState::Dealing || !Manager())
        return;
    // A promo on screen takes the back key for itself: it is cancelled if there is a link for
    // that, and the quit prompt stays closed either way.
    if (_links.promoOnScreen && _links.promoOnScreen()) {
        if (_links.cancelPromo)
            _links.cancelPromo();
        return;
    }
    auto* alert = Manager()->GetWindow<Tindra::UI::AlertWindow>();
    if (!alert)
        return;
    using Host::Localization;
    alert->Prepare(Localization::Get("QUIT_TITLE"), Localization::Get("QUIT_BODY"), "", Localization::Get("YES_BUTTON"),
                   Localization::Get("NO_BUTTON"), "", true);
    alert->IsHandleFadeClick = true;
    // Leaving on purpose is not a failure: the quit carries no reason, so the program ends with success.
    alert->OnOkButtonClicked = [quit = _links.quit] {
        // The quit link was copied into the closure, so the answer does not reach back into this
        // window; without a link the frame loop is asked to stop instead.
        if (quit)
            quit();
        else
            Host::FrameLoop::RequestQuit({});
    };
    // FirstLaunchPrompt gives its alert a cancel handler that deals a game. Clearing it here keeps
    // a No to quitting from dealing one if both prompts get the same window.
    alert->OnCancelButtonClicked = nullptr;
    Manager()->OpenWindow(*alert);
}

// --- the window ----------------------------------------------------------------------------------------

void HudWindow::Open(const std::function<void()>& done)
{
    // Read before _opened is set, so the first-launch choice below is made on one opening only;
    // later openings just refresh the banner space.
    const bool first = !_opened;
    UIWindow::Open(done);
    _opened = true;
    ResizeBannerPlaceholder();
    if (!first)
        return;
    // On a first launch the rules keep their own entrance until the prompt is answered;
    // HandleRulesClosed and HandleAlertCancelClicked then switch them to sliding from the right.
    if (Common::GameSettings::IsFirstLoad())
        StartRoutine(FirstLaunchPrompt());
    else
        MakeRulesSlideFromRight();
}

void HudWindow::HandleOrientationChanged(Orientation orientation, Host::Vec2 screenSize)
{
    UIWindow::HandleOrientationChanged(orientation, screenSize);
    if (!Manager() || !HasLayout())
        return;
    ResizeBannerPlaceholder();
    ApplyCounterVisibility();
    // Padding and spacing follow the screen's orientation rather than UsesPortraitParts: a tablet
    // in landscape keeps the portrait row and the bottom panel, but with the landscape padding and
    // button spacing.
    const bool landscape = orientation == Orientation::Landscape;
    ForEachTree(PortraitLabelsPath, [&](Widget& row) {
        if (row.layoutGroup)
            row.layoutGroup->paddingLeft = row.layoutGroup->paddingRight =
                landscape ? float(LandscapeScoresPadding) : PortraitScoresPadding;
    });
    if (Widget* row = Find(BottomButtonsPath); row && row->layoutGroup)
        row->layoutGroup->spacing = float(landscape ? ButtonsLandscapeSpacing : ButtonsPortraitSpacing);
    ApplyPanels();
}

// Portrait uses these parts on any device, and a tablet uses them in landscape as well. Code that
// moves a panel or reads a counter has to ask here, or it would act on the hidden set.
bool HudWindow::UsesPortraitParts() const
{
    return CurrentOrientation() != Orientation::Landscape || (Manager() && Manager()->IsTablet());
}

void HudWindow::ApplyPanels()
{
    const bool bottom = UsesPortraitParts();
    SetVisible(BottomPanelPath, bottom);
    SetVisible(SidePanelPath, !bottom);
    _movableSidePanel->ApplyHand();
    _movableBottomPanel->Snap();
    _movableSidePanel->Snap();
    PlaceLandscapeCounters();
}

void HudWindow::PlaceLandscapeCounters()
{
    // Beside the side panel, between it and the table, where no card comes; they change sides with it.
    const bool left = Klondike::KlondikeGameSettings::IsLeftHanded();
    ForEachTree(LandscapeLabelsPath, [&](Widget& labels) {
        const Widget* panel = labels.Parent() ? labels.Parent()->Find(SidePanelPath) : nullptr;
        // With a panel 100 wide the inset is SideShownInset + 100 + 12. Left-handed, the counters
        // sit at plus that distance from the left edge; otherwise at minus it from the right edge.
        const float inset =
            Tindra::UI::UIMovableBottomPanel::SideShownInset + (panel ? panel->rt.sizeDelta.x : 0.f) + CountersGap;
        // Anchor and pivot take the same side, so the offset runs from the parent's edge to the
        // near edge of the counters, whatever their width. Only x of the position is set; y stays
        // as it was.
        labels.rt.anchorMin = labels.rt.anchorMax = {left ? 0.f : 1.f, 1.f};
        labels.rt.pivot = {left ? 0.f : 1.f, 1.f};
        labels.rt.anchoredPosition.x = left ? inset : -inset;
    });
}

// Reserves the room in the HUD's own layout, then reports the covered share to the table through
// the hub. In the landscape layout the placeholder shrinks to 0, but the report still includes the
// border and the banner.
void HudWindow::ResizeBannerPlaceholder()
{
    Tindra::UI::UIManagerNew* manager = Manager();
    if (!manager || !HasLayout())
        return;
    const Host::Vec2 maxS = manager->DzOffsetMaxScaled();
    const float banner = manager->BannerHeight();
    const bool top = UsesPortraitParts();
    ForEachTree(BannerPlaceholderPath, [&](Widget& placeholder) {
        if (!placeholder.layoutElement)
            placeholder.layoutElement = Tindra::UI::LayoutElementPart{};
        placeholder.layoutElement->preferredHeight = top ? maxS.y + banner : 0.f;
    });
    // The table keeps clear of the top unsafe border, the banner and, where the counters run along the
    // top, their row: the cards start below all three.
    float counters = 0;
    if (top)
        if (const Widget* row = Find(PortraitLabelsPath); row && row->layoutElement)
            counters = std::max(0.f, row->layoutElement->preferredHeight);
    // The sizes are in scaled units: ScaleFactor turns them into pixels and the division into a
    // share of the screen, e.g. (20 + 50 + 30) * 2 / 1000 = 0.2. With no screen height yet, the
    // division is skipped and the table is told nothing.
    const float screenHeight = float(Host::Screen::Height());
    if (screenHeight > 0)
        _hub.ChangeBannerSize((maxS.y + banner + counters) * manager->ScaleFactor() / screenHeight);
}

// At most one row shows: with the setting off both are hidden, otherwise the one of the current
// layout appears.
void HudWindow::ApplyCounterVisibility()
{
    const bool on = Common::GameSettings::IsTimeMovesOn();
    const bool portrait = UsesPortraitParts();
    SetVisible(PortraitLabelsPath, on && portrait);
    SetVisible(LandscapeLabelsPath, on && !portrait);
}

void HudWindow::MakeRulesSlideFromRight()
{
    if (Manager())
        if (Tindra::UI::UIWindow* rules = Manager()->FindWindow("RulesWindow"))
            rules->SetMoveFromRight();
}

Tindra::UI::UIMovableBottomPanel& HudWindow::CurrentPanel() const
{
    return UsesPortraitParts() ? *_movableBottomPanel : *_movableSidePanel;
}

bool HudWindow::IsSidePanelCurrent() const
{
    return !UsesPortraitParts();
}

bool HudWindow::IsPanelVisible() const
{
    // OnCreated makes both panels together, so checking one is enough before CurrentPanel
    // dereferences either.
    return _movableBottomPanel && CurrentPanel().IsPanelVisible();
}

// --- first launch --------------------------------------------------------------------------------------

Host::Routine HudWindow::FirstLaunchPrompt()
{
    co_await Host::WaitSeconds(DelayBeforeTutorial);
    auto* alert = Manager() ? Manager()->GetWindow<Tindra::UI::AlertWindow>() : nullptr;
    if (!alert) {
        // Nobody can be asked: the player gets a game rather than an empty table.
        HandleAlertCancelClicked();
        co_return;
    }
    using Host::Localization;
    alert->Prepare(Localization::Get("RULES_DIALOG_TITLE"), Localization::Get("RULES_DIALOG_DESCRIPTION"), "",
                   Localization::Get("YES_BUTTON"), Localization::Get("NO_BUTTON"), "ui/icon/rules", true);
    alert->IsHandleFadeClick = true;
    alert->OnOkButtonClicked = [this] { HandleAlertOkClicked(); };
    alert->OnCancelButtonClicked = [this] { HandleAlertCancelClicked(); };
    Manager()->OpenWindow(*alert);
}

void HudWindow::HandleAlertOkClicked()
{
    Tindra::UI::UIWindow* rules = Manager() ? Manager()->FindWindow("RulesWindow") : nullptr;
    if (_links.analytics)
        _links.analytics->LogEvent(Common::Constants::Analytics::Category::Info,
                                   Common::Constants::Analytics::Names::Tutorial, {}, std::nullopt);
    if (!rules) {
        // No rules to show yet: the answer still leads to the first game.
        HandleRulesClosed();
        return;
    }
    // Set before the window opens and checked by the close listener, so only rules opened from
    // this prompt lead to a deal.
    _waitForRulesClose = true;
    // One subscription is made and kept after the rules close. Rules opened later from elsewhere
    // reach it too, but the cleared flag makes it ignore them.
    if (!_windowCloseSubscription)
        _windowCloseSubscription = Manager()->AddOnWindowClose([this](Tindra::UI::UIWindow& window) {
            if (_waitForRulesClose && window.Name() == "RulesWindow")
                HandleRulesClosed();
        });
    Manager()->OpenWindow(*rules);
}

void HudWindow::HandleRulesClosed()
{
    // Cleared first, so a further close of the rules window cannot deal a second game.
    _waitForRulesClose = false;
    Common::GameSettings::SetIsFirstLoad(false);
    _hub.Pause(false);
    _hub.Play(Common::DealType::Random);
    MakeRulesSlideFromRight();
}

void HudWindow::HandleAlertCancelClicked()
{
    Common::GameSettings::SetIsFirstLoad(false);
    _hub.Play(Common::DealType::Random);
    MakeRulesSlideFromRight();
}

// --- hub events ----------------------------------------------------------------------------------------

void HudWindow::HandleGameStateChanged(Common::GameState state)
{
    // Stored before the panel check, since the exit, play and win handlers read it even when no
    // panel was made.
    _gameState = state;
    if (!_movableBottomPanel)
        return;
    // States not listed leave the panel as it is, so the player's own choice during play is kept;
    // Default and Idle bring a hidden panel back.
    switch (state) {
    case Common::GameState::Default:
    case Common::GameState::Idle:
        if (!CurrentPanel().IsPanelVisible())
            CurrentPanel().ShowPanel();
        break;
    case Common::GameState::PlayWinAnimation:
    case Common::GameState::Autocomplete:
        if (CurrentPanel().IsPanelVisible())
            CurrentPanel().HidePanel();
        break;
    default:
        break;
    }
}

void HudWindow::HandleBackgroundClicked()
{
    if (_gameState == Common::GameState::Playing && _movableBottomPanel)
        CurrentPanel().ChangePanelVisible();
}

void HudWindow::HandleAppstoreClosed()
{
    if (OpenAppstore)
        _hub.Pause(false);
}

void HudWindow::HandleShowHintText(const std::vector<std::any>& parameters)
{
    if (_hintLabel)
        _hintLabel->ShowHintText(parameters);
}

// Both rows are written, shown or not, so a turn of the screen reveals current values without a
// refresh.
void HudWindow::SetCounter(const std::string& counter, const std::string& text)
{
    SetText(std::string(PortraitLabelsPath) + "/" + counter + "/Value", text);
    SetText(std::string(LandscapeLabelsPath) + "/" + counter + "/Value", text);
}

// Reads the row of the current layout and gives an empty text when its label is missing. A row
// hidden by the counters setting can still be read.
std::string HudWindow::CounterText(const std::string& counter) const
{
    const Widget* value =
        Find(std::string(UsesPortraitParts() ? PortraitLabelsPath : LandscapeLabelsPath) + "/" + counter + "/Value");
    return value && value->text ? value->text->text : std::string();
}

void HudWindow::HandleScoreValueChanged(int score)
{
    SetCounter("Score", std::to_string(score));
}

void HudWindow::HandleMovesCountChanged(int moves)
{
    SetCounter("Moves", std::to_string(moves));
}

void HudWindow::HandleTimerValueChanged(float valueSeconds)
{
    SetCounter("Time", Extensions::StringExtension::GetFormattedTime(valueSeconds));
}

void HudWindow::HandleTimeMovesChanged()
{
    ApplyCounterVisibility();
}

void HudWindow::HandleShowWinWindow(const std::vector<std::any>& parameters)
{
    Tindra::UI::UIWindow* win = Manager() ? Manager()->FindWindow("WinWindow") : nullptr;
    if (win) {
        // Runs on every request, even when the window is already open, so a repeated request still
        // hands over its parameters without opening it twice.
        if (_links.prepareWinWindow)
            _links.prepareWinWindow(*win, parameters);
        if (!Manager()->IsWindowOpen(win))
            Manager()->OpenWindow(*win);
        return;
    }
    // Without a win window nothing would ever close the won table: after a moment it is closed and a
    // new game dealt, as closing the window would.
    StartRoutine(DealAfterWin());
}

Host::Routine HudWindow::DealAfterWin()
{
    co_await Host::WaitSeconds(WinPauseWithoutWindow);
    // If the state moved on during the wait, the table is no longer the won one and must not be
    // dealt over.
    if (_gameState != Common::GameState::Win)
        co_return;
    _hub.CloseWinWindow();
    _hub.Play(Common::DealType::Random);
}

void HudWindow::HandleClickOnDealerInIdle()
{
    OpenByName("PauseWindow");
}

void HudWindow::HandleLeftHanded()
{
    // The side panel follows the hand at once.
    if (_movableSidePanel) {
        _movableSidePanel->ApplyHand();
        _movableSidePanel->Snap();
        PlaceLandscapeCounters();
    }
}

void HudWindow::HandleInterstitialOpened()
{
    // The pause is posted to the dispatcher instead of being made inside the event. The closure
    // holds the hub and not this, so it does not need the HUD to be alive when it runs, only the
    // hub.
    Host::MainThreadDispatcher::Post([hub = &_hub] { hub->Pause(true); });
}

void HudWindow::HandleInterstitialClosed()
{
    _hub.Pause(false);
}

// --- what it shows -------------------------------------------------------------------------------------

std::string HudWindow::ScoreText() const
{
    return CounterText("Score");
}

std::string HudWindow::TimeText() const
{
    return CounterText("Time");
}

std::string HudWindow::MovesText() const
{
    return CounterText("Moves");
}

const std::string& HudWindow::HintText() const
{
    // The function returns a reference, so the empty text needs storage that outlives the call.
    static const std::string none;
    return _hintLabel ? _hintLabel->Text() : none;
}

const std::string& HudWindow::LastHintText() const
{
    static const std::string none;
    return _hintLabel ? _hintLabel->LastShownText() : none;
}

bool HudWindow::IsHintFlashing() const
{
    return _hintLabel && _hintLabel->IsFlashing();
}

bool HudWindow::AreCountersShown() const
{
    const Widget* row = Find(UsesPortraitParts() ? PortraitLabelsPath : LandscapeLabelsPath);
    return row && row->active;
}

} // namespace Tindra::Spider::UI
