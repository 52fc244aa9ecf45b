#include "spider/ui/PauseWindow.h"

#include "events/Communicator.h"
#include "host/Localization.h"
#include "ui/UIManagerNew.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Tindra::Spider::UI {

using Tindra::UI::Orientation;
using Tindra::UI::Widget;

namespace {
constexpr const char* ButtonsPath = "Panel/Buttons";
constexpr const char* NewGamePath = "Panel/Buttons/NewGame";
constexpr const char* RestartPath = "Panel/Buttons/Restart";
constexpr const char* DailyDealsPath = "Panel/Buttons/DailyDeals";
constexpr const char* RefreshPath = "Panel/Buttons/RefreshDailyDeal";
constexpr const char* ResumePath = "Panel/Buttons/Resume";
constexpr const char* StillWinnablePath = "Panel/Tools/Solver/StillWinnable";
constexpr const char* RewindPath = "Panel/Tools/Solver/Rewind";
constexpr const char* CopyCodePath = "Panel/Tools/DealCode/Copy";
constexpr const char* EnterCodePath = "Panel/Tools/DealCode/Enter";
constexpr const char* CodePath = "Panel/Code";
constexpr const char* ToolsPath = "Panel/Tools";
constexpr float FollowSeconds = 0.5f;
// The ceiling of the labels' size before they are equalised (below the designer's own largest), UI units.
constexpr float LabelSizeMax = 60;
} // namespace

PauseWindow::PauseWindow(Common::Communicator& hub, Links links)
    : UIWindow("PauseWindow"), _hub(hub), _links(std::move(links))
{
}

PauseWindow::~PauseWindow()
{
    StopAllRoutines();
}

void PauseWindow::OnCreated()
{
    OnClick(NewGamePath, [this] { OnDealButtonClicked(Common::DealType::Random); });
    OnClick(RestartPath, [this] { OnDealButtonClicked(Common::DealType::Restart); });
    OnClick(DailyDealsPath, [this] { OnDailyDealButtonClicked(); });
    OnClick(RefreshPath, [this] { OnRefreshDailyDealButtonClicked(); });
    OnClick(ResumePath, [this] { OnResumeButtonClicked(); });
    OnClick(StillWinnablePath, [this] { OnStillWinnableButtonClicked(); });
    OnClick(RewindPath, [this] { OnRewindButtonClicked(); });
    OnClick(CopyCodePath, [this] { OnCopyCodeButtonClicked(); });
    OnClick(EnterCodePath, [this] { OnEnterCodeButtonClicked(); });
    SetVisible(RefreshPath, false);
}

void PauseWindow::Open(const std::function<void()>& done)
{
    if (IsOpened() && !IsClosing())
        return;
    // No advertising here, so there is no medium rectangle to allow.
    ShowRefreshButton();
    if (Manager())
        Manager()->Hub().Pause(true);
    UIWindow::Open(done);
    StopAllRoutines();
    ShowDealCode();
    StartRoutine(EqualiseLabels());
    StartRoutine(FollowDealCode());
}

void PauseWindow::Close(const std::function<void()>& done)
{
    if (!IsOpened())
        return;
    if (Manager())
        Manager()->Hub().Pause(false);
    StopAllRoutines(); // the next opening shows the code afresh
    UIWindow::Close(done);
}

void PauseWindow::HandleOrientationChanged(Orientation orientation, Host::Vec2 screenSize)
{
    UIWindow::HandleOrientationChanged(orientation, screenSize);
    // A closed menu asks nothing of the game: opening it chooses the button again. The window manager
    // lays out every window once while they are all still active, so being active is not being open;
    // following the code from there would wake an idle table twice a second for a menu nobody sees.
    if (!Manager() || !IsOpened())
        return;
    ShowRefreshButton();
    StopAllRoutines();
    ShowDealCode();
    StartRoutine(EqualiseLabels());
    StartRoutine(FollowDealCode());
}

void PauseWindow::OnLocalizeCall()
{
    if (IsOpened()) {
        StopAllRoutines();
        ShowDealCode();
        StartRoutine(EqualiseLabels());
        StartRoutine(FollowDealCode());
    }
}

void PauseWindow::ShowDealCode()
{
    // A daily deal is the day's, not a seed's: it has no code to copy (entering another one still works).
    ShowToolsState();
    SetText(CodePath, CodeLine());
}

void PauseWindow::ShowToolsState()
{
    SetInteractable(CopyCodePath, _links.dealCode && _links.dealCode().has_value());
    SetInteractable(RewindPath, _links.canRewind && _links.canRewind());
    SetInteractable(StillWinnablePath, _links.canAsk && _links.canAsk());
}

std::string PauseWindow::ToolsSignature() const
{
    const std::optional<std::string> code = _links.dealCode ? _links.dealCode() : std::nullopt;
    return code.value_or("-") + (_links.canRewind && _links.canRewind() ? "R" : "") +
           (_links.canAsk && _links.canAsk() ? "A" : "");
}

std::string PauseWindow::CodeLine() const
{
    const std::optional<std::string> code = _links.dealCode ? _links.dealCode() : std::nullopt;
    if (code)
        return Host::Localization::GetFormatted("PAUSE_DEAL_CODE", {*code});
    if (_hub.GetDealType() == Common::DealType::DailyDeal)
        return Host::Localization::Get("PAUSE_DEAL_CODE_DAILY");
    return Host::Localization::Get("PAUSE_DEAL_CODE_NONE");
}

void PauseWindow::OnStillWinnableButtonClicked()
{
    // The game resumes first: the solver looks only at a table in play, and its verdict shows on the
    // HUD's hint line, which the menu would cover.
    if (Manager())
        Manager()->CloseActiveWindow();
    if (_links.stillWinnable)
        _links.stillWinnable();
}

void PauseWindow::OnRewindButtonClicked()
{
    if (Manager())
        Manager()->CloseActiveWindow();
    if (_links.rewind)
        _links.rewind();
}

void PauseWindow::OnCopyCodeButtonClicked()
{
    const std::optional<std::string> code = _links.dealCode ? _links.dealCode() : std::nullopt;
    if (!code || !_links.copy)
        return;
    _links.copy(*code);
    SetText(CodePath, Host::Localization::GetFormatted("PAUSE_DEAL_CODE_COPIED", {*code}));
    StopRoutine(_noteRoutine);
    _noteRoutine = StartRoutine(ShowCodeAgainLater());
}

Host::Routine PauseWindow::FollowDealCode()
{
    // The menu may open while a deal is still being dealt (a tap on the dealer pile), and the solver may
    // answer while it is open: the code line and the rewind follow, unless the "copied" note is showing.
    // Looked at twice a second rather than every frame, so an open menu lets the idle loop sleep.
    for (;;) {
        const std::string shown = ToolsSignature();
        do
            co_await Host::WaitRealSeconds(FollowSeconds);
        while (ToolsSignature() == shown);
        if (!_noteRoutine.IsRunning())
            ShowDealCode();
        else
            ShowToolsState();
    }
}

Host::Routine PauseWindow::ShowCodeAgainLater()
{
    co_await Host::WaitRealSeconds(CopiedNoteSeconds);
    SetText(CodePath, CodeLine());
}

void PauseWindow::OnEnterCodeButtonClicked()
{
    // The dialog stacks over the menu, so cancelling it comes back here with nothing changed.
    if (!Manager())
        return;
    if (Tindra::UI::UIWindow* dialog = Manager()->FindWindow("DealCodeWindow"))
        Manager()->OpenWindow(*dialog);
}

void PauseWindow::ShowRefreshButton()
{
    // Each layout has its own button; only the current orientation's shows, and only during a daily deal.
    const bool daily = _hub.GetDealType() == Common::DealType::DailyDeal;
    const bool landscape = CurrentOrientation() == Orientation::Landscape;
    if (Widget* portrait = Root().Find(std::string("Portrait/") + RefreshPath))
        portrait->active = daily && !landscape;
    if (Widget* wide = Root().Find(std::string("Landscape/") + RefreshPath))
        wide->active = daily && landscape;
}

void PauseWindow::OnDealButtonClicked(Common::DealType dealType)
{
    // Nothing to free or collect by hand here, and no interstitial without advertising.
    _hub.Play(dealType);
    if (Manager())
        Manager()->CloseActiveWindow();
}

void PauseWindow::OnResumeButtonClicked()
{
    if (Manager())
        Manager()->CloseActiveWindow();
}

void PauseWindow::OnDailyDealButtonClicked()
{
    // The daily deal window belongs to the calendar's module; without it the button does nothing.
    if (!Manager())
        return;
    if (Tindra::UI::UIWindow* daily = Manager()->FindWindow("DailyDealWindow"))
        Manager()->OpenWindow(*daily);
}

void PauseWindow::OnRefreshDailyDealButtonClicked()
{
    _hub.RefreshDailyDeal();
    _hub.Play(Common::DealType::DailyDeal);
    if (Manager())
        Manager()->CloseActiveWindow();
}

float PauseWindow::ButtonTextSize(Orientation orientation) const
{
    const std::string tree = orientation == Orientation::Landscape ? "Landscape/" : "Portrait/";
    const Widget* buttons = Root().Find(tree + ButtonsPath);
    if (!buttons)
        buttons = Root().Find(std::string("Portrait/") + ButtonsPath);
    float size = 0;
    auto visit = [&](const Widget& w, auto&& self) -> void {
        if (w.text && std::isfinite(w.text->capSize))
            size = std::max(size, w.text->capSize);
        for (const auto& c : w.Children())
            self(*c, self);
    };
    if (buttons)
        visit(*buttons, visit);
    return size;
}

Host::Routine PauseWindow::EqualiseLabels()
{
    // Every label gets the size the longest one fits at, so the menu reads as one column of equals.
    // Measured after a layout pass, in the boxes the labels have now; a label never laid out (a hidden
    // button) does not count.
    co_await Host::EndOfFrame();
    EqualiseLabelsUnder(ButtonsPath);
    // The tools' smaller buttons share a size of their own.
    EqualiseLabelsUnder(ToolsPath);
}

void PauseWindow::EqualiseLabelsUnder(const std::string& path)
{
    Widget* buttons = Find(path);
    if (!buttons || !Manager())
        return;
    std::vector<Widget*> labels;
    buttons->ForEach([&](Widget& w) {
        if (w.text)
            labels.push_back(&w);
    });
    float smallest = std::numeric_limits<float>::infinity();
    const float ppu = Manager()->CanvasScale();
    for (Widget* label : labels) {
        if (label->localRect.width <= 0 || !label->ActiveInHierarchy())
            continue;
        Tindra::UI::TextPart t = *label->text;
        t.maxSize = std::max(t.minSize, std::min(t.maxSize, LabelSizeMax));
        t.capSize = std::numeric_limits<float>::infinity();
        Tindra::UI::UILayout::FitText(t, label->localRect.width, label->localRect.height, ppu);
        smallest = std::min(smallest, t.fittedSize);
    }
    if (!std::isfinite(smallest))
        return;
    for (Widget* label : labels)
        label->text->capSize = smallest;
}

} // namespace Tindra::Spider::UI
