#include "spider/ui/RulesWindow.h"

#include "ui/UIManagerNew.h"

#include <algorithm>

namespace Tindra::Spider::UI {

using Tindra::UI::Widget;

namespace {
constexpr const char* HowToPlayTab = "Panel/Tabs/HowToPlay";
constexpr const char* ScoringTab = "Panel/Tabs/Scoring";
constexpr const char* HowToPlayPage = "Panel/HowToPlay";
constexpr const char* ScoringPage = "Panel/Scoring";
constexpr const char* DonePath = "Panel/Done";
} // namespace

RulesWindow::RulesWindow() : UIWindow("RulesWindow") {}

RulesWindow::~RulesWindow()
{
    StopAllRoutines();
}

void RulesWindow::OnCreated()
{
    OnClick(DonePath, [this] { OnDoneButtonClicked(); });
    // The tabs are one group: switching one on switches the other off, so only "on" needs an answer.
    OnToggle(HowToPlayTab, [this](bool on) {
        if (on)
            OnHowToPlayButtonClicked();
    });
    OnToggle(ScoringTab, [this](bool on) {
        if (on)
            OnScoringButtonClicked();
    });
    // The empty stretch under the last line lets it scroll up clear of the done button's shadow.
    for (const char* page : {HowToPlayPage, ScoringPage})
        ForEachTree(std::string(page) + "/Content", [this](Widget& content) {
            if (content.layoutGroup)
                content.layoutGroup->paddingBottom = _downOffset;
        });
}

void RulesWindow::Open(const std::function<void()>& done)
{
    if (IsOpened() && !IsClosing())
        return;
    UIWindow::Open(done);
    ShowPage(true);
    ScrollToTop();
    StopAllRoutines();
    StartRoutine(FitText());
}

void RulesWindow::HandleOrientationChanged(Tindra::UI::Orientation orientation, Host::Vec2 screenSize)
{
    const bool howToPlay = IsHowToPlayShown();
    UIWindow::HandleOrientationChanged(orientation, screenSize);
    // The other orientation's tree shows the same page, and the text is wrapped again at the new width.
    ShowPage(howToPlay);
    if (IsActive()) {
        StopAllRoutines();
        StartRoutine(FitText());
    }
}

void RulesWindow::OnDoneButtonClicked()
{
    auto onClose = std::move(OnCloseWindow);
    OnCloseWindow = nullptr;
    if (onClose)
        onClose();
    if (Manager())
        Manager()->CloseActiveWindow();
}

void RulesWindow::OnHowToPlayButtonClicked()
{
    ShowPage(true);
}

void RulesWindow::OnScoringButtonClicked()
{
    ShowPage(false);
}

bool RulesWindow::IsHowToPlayShown() const
{
    const Widget* page = Find(HowToPlayPage);
    return !page || page->active;
}

void RulesWindow::ShowPage(bool howToPlay)
{
    SetOn(HowToPlayTab, howToPlay);
    SetOn(ScoringTab, !howToPlay);
    SetVisible(HowToPlayPage, howToPlay);
    SetVisible(ScoringPage, !howToPlay);
}

void RulesWindow::ScrollToTop()
{
    for (const char* page : {HowToPlayPage, ScoringPage})
        ForEachTree(page, [](Widget& view) {
            if (view.scroll) {
                view.scroll->offset = {};
                view.scroll->velocity = {};
                view.scroll->dragging = false;
            }
        });
}

Host::Routine RulesWindow::FitText()
{
    // The text's height follows its wrapped lines in the next layout pass; the reading position is kept,
    // within the bounds of the newly wrapped text.
    Widget* view = Find(HowToPlayPage);
    const float remembered = view && view->scroll ? view->scroll->offset.y : 0.f;
    co_await Host::EndOfFrame();
    co_await Host::NextFrame();
    view = Find(HowToPlayPage);
    if (view && view->scroll && !view->scroll->dragging) {
        auto& s = *view->scroll;
        s.offset.y = std::clamp(remembered, s.minOffset.y, s.maxOffset.y);
        s.velocity = {};
    }
}

} // namespace Tindra::Spider::UI
