/*
 * Shows the stored settings, writes each change back to the store, and passes the button rows on
 * to the services or to other windows. Open pauses the game, loads the toggles and icons from the
 * store, binds the switches once and then opens the base window; Close lifts the pause. The three
 * appearance rows share one PickerWindow, with _pickerSubscriptions holding the ids of the current
 * visit until the picker reports its close. Work that must wait for a frame or a delay, such as
 * label fitting, card face changes and the toast, runs as routines that the destructor stops.
 */
#include "spider/ui/SettingsWindow.h"

#include "host/Localization.h"
#include "host/Log.h"
#include "settings/GameSettings.h"
#include "settings/SpiderGameSettings.h"
#include "spider/ui/PickerWindow.h"
#include "ui/UIManagerNew.h"
#include "ui/windows/AlertWindow.h"

#include <algorithm>

namespace Tindra::Spider::UI {

using Common::GameSettings;
using Tindra::Spider::SpiderGameSettings;
using Tindra::UI::Widget;

namespace {

constexpr const char* List = "Panel/Scroll/List";
constexpr const char* ScrollPath = "Panel/Scroll";
constexpr const char* ToastPath = "Panel/Toast";
constexpr const char* CardFaceIcon = "Panel/Scroll/List/CardFace/Icon";
constexpr const char* CardBackIcon = "Panel/Scroll/List/CardBack/Icon";
constexpr const char* BackgroundIcon = "Panel/Scroll/List/Background/Icon";
constexpr const char* PrivacyCenterText = "Panel/Scroll/List/PrivacyCenter/Label";
// Both the cap each label is fitted under and the starting value of the search for the smallest,
// so the common size can't exceed it.
constexpr float OrientationLabelMax = 38.f;
constexpr float ToastSeconds = 2.5f;

std::string At(const char* row)
{
    return std::string(List) + "/" + row;
}

} // namespace

// --- SettingsToggles -----------------------------------------------------------------------------------

void SettingsToggles::Init()
{
    _window.SetOn(SoundsToggle, GameSettings::IsSoundOn());
    _window.SetOn(TimeMovesToggle, GameSettings::IsTimeMovesOn());
    // The store keeps the opposite sense, "disabled", so the value is inverted here and again when
    // the switch is bound in BindToggles.
    _window.SetOn(AnimationToggle, !SpiderGameSettings::IsAnimationDisabled());
    _window.SetOn(LeftHandedToggle, SpiderGameSettings::IsLeftHanded());
    _window.SetOn(UnrestrictedDealToggle, SpiderGameSettings::UnrestrictedDealOn());
    _window.SetOn(UnrestrictedUndoToggle, SpiderGameSettings::UnrestrictedUndoOn());
    _window.SetOn(AutoHintsToggle, SpiderGameSettings::AutoHintOn());
    _window.SetOn(HighlightCardsToggle, GameSettings::IsCardHighlightingOn());
    // Read once and compared with each option, so at most one of the three toggles is switched on.
    const Common::SuitCountMode mode = SpiderGameSettings::SuitCountMode();
    _window.SetOn(SuitModeOneToggle, mode == Common::SuitCountMode::OneSuit);
    _window.SetOn(SuitModeTwoToggle, mode == Common::SuitCountMode::TwoSuit);
    _window.SetOn(SuitModeFourToggle, mode == Common::SuitCountMode::FourSuit);
    const Common::OrientationType orientation = GameSettings::OrientationType();
    _window.SetOn(OrientationAutoToggle, orientation == Common::OrientationType::Auto);
    _window.SetOn(OrientationPortraitToggle, orientation == Common::OrientationType::Portrait);
    _window.SetOn(OrientationLandscapeToggle, orientation == Common::OrientationType::Landscape);
}

// The handlers keep a reference to the services, which must therefore outlive the window's
// toggles. Path and mode are copied into each handler because the table is local.
void SettingsToggles::AddSuitModeHandlers(ISettingsServices& services)
{
    const std::pair<const char*, Common::SuitCountMode> toggles[] = {{SuitModeOneToggle, Common::SuitCountMode::OneSuit},
                                                                     {SuitModeTwoToggle, Common::SuitCountMode::TwoSuit},
                                                                     {SuitModeFourToggle, Common::SuitCountMode::FourSuit}};
    for (const auto& [path, mode] : toggles) {
        // Runs for the toggle switched off as well: it finds its own mode still stored and does nothing, so
        // a change of mode is stored and logged exactly once.
        _window.OnToggle(path, [this, &services, path = path, mode = mode](bool) {
            if (SpiderGameSettings::SuitCountMode() != mode) {
                bool on = false;
                // Reads the toggle's real state instead of the argument, so the order of the two
                // handlers doesn't matter. Going from one suit to two, if the two-suit handler
                // stores first, the one-suit handler then sees a different mode stored, finds
                // itself off and leaves the store alone.
                _window.ForEachTree(path, [&](Widget& w) { on = on || (w.toggle && w.toggle->on); });
                if (on) {
                    SpiderGameSettings::SetSuitCountMode(mode);
                    services.LogSuitCountMode(mode);
                }
            }
        });
    }
}

// --- SettingsWindow ------------------------------------------------------------------------------------

SettingsWindow::SettingsWindow(ISettingsServices& services, PickerLists pickers, const Common::CardCreatorDesign* cards)
    : UIWindow("SettingsWindow"), _services(services), _pickers(std::move(pickers)), _cards(cards),
      _settingsToggles(*this)
{
}

SettingsWindow::~SettingsWindow()
{
    // The manager and the picker go before the windows they hold (the scene destroys them first), and
    // their subscriptions to this window with them.
    StopAllRoutines();
}

void SettingsWindow::OnCreated()
{
    _orientationsTexts = {std::string(SettingsToggles::OrientationAutoToggle) + "/Label",
                          std::string(SettingsToggles::OrientationPortraitToggle) + "/Label",
                          std::string(SettingsToggles::OrientationLandscapeToggle) + "/Label"};
    _layoutElements = {"Panel"};
    OnClick(At("CardFace"), [this] { OnCardFaceClicked(); });
    OnClick(At("CardBack"), [this] { OnCardBackClicked(); });
    OnClick(At("Background"), [this] { OnBackgroundClicked(); });
    OnClick(At("Rules"), [this] { OnRulesButtonClicked(); });
    OnClick(At("Statistics"), [this] { OnStatisticsButtonClicked(); });
    OnClick(At("Leaderboards"), [this] { OnLeaderboardsButtonClicked(); });
    OnClick(At("Achievements"), [this] { OnAchievementsButtonClicked(); });
    OnClick(At("Like"), [this] { OnLikeButtonClicked(); });
    OnClick(At("Follow"), [this] { OnFollowButtonClicked(); });
    OnClick(At("Invite"), [this] { OnInviteButtonClicked(); });
    OnClick(At("Share"), [this] { OnShareButtonClicked(); });
    OnClick(At("Rate"), [this] { OnRateButtonClicked(); });
    OnClick(At("CustomerSupport"), [this] { OnCustomerSupportButtonClicked(); });
    OnClick(At("PrivacyPolicy"), [this] { OnPrivacyPolicyButtonClicked(); });
    OnClick(At("TermsOfService"), [this] { OnTermsOfServiceButtonClicked(); });
    OnClick(At("PrivacyCenter"), [this] { OnPrivacyCenterButtonClicked(); });
    OnClick(At("Acknowledgements"), [this] { OnAcknowledgementsButtonClicked(); });
    OnClick(At("MoreGames"), [this] { OnMoreGamesButtonClicked(); });
    OnClick("Panel/Done", [this] { OnDoneButtonClicked(); });
    // The orientation options act as buttons: a tap on the option already chosen changes nothing.
    const char* options[] = {SettingsToggles::OrientationAutoToggle, SettingsToggles::OrientationPortraitToggle,
                             SettingsToggles::OrientationLandscapeToggle};
    // The loop index is later cast to OrientationType, so the options array must stay in the order
    // of the enumeration's values: Auto, Portrait, Landscape.
    for (int i = 0; i < 3; ++i)
        OnToggle(options[i], [this, i](bool on) {
            if (on)
                OnOrientationTypeChangeClick(i);
        });
    SetVisible(ToastPath, false);
}

void SettingsWindow::Init(Tindra::UI::UIManagerNew& manager, Tindra::UI::Orientation orientation, Host::Vec2 screenSize)
{
    UIWindow::Init(manager, orientation, screenSize);
    // A window opened over this one (rules, statistics, an info page) may lift the pause when it closes;
    // while this window stays open the game stays paused.
    if (!_windowCloseSubscription)
        _windowCloseSubscription = manager.AddOnWindowClose([this](Tindra::UI::UIWindow& closed) {
            if (&closed != this && Manager() && Manager()->IsWindowOpen(this))
                Manager()->Hub().Pause(true);
        });
}

void SettingsWindow::SetFromStore()
{
    _settingsToggles.Init();
    ShowIcons();
    SetText(PrivacyCenterText, _services.PrivacyCenterTitle());
}

void SettingsWindow::ShowIcons()
{
    // The stored enumeration values are used directly as item indices, which holds as long as the
    // picker lists keep the enumeration's order.
    const std::pair<const char*, std::pair<const Tindra::UI::PickerSettings*, int>> icons[] = {
        {CardFaceIcon, {&_pickers.cardFaces, int(GameSettings::CardFace())}},
        {CardBackIcon, {&_pickers.cardBacks, int(GameSettings::CardBack())}},
        {BackgroundIcon, {&_pickers.backgrounds, int(GameSettings::Background())}}};
    // A named element, not a structured binding: clang before 16 cannot capture a binding in a lambda.
    for (const auto& icon : icons) {
        const auto& choice = icon.second;
        ForEachTree(icon.first,
                    [&](Widget& slot) { ShowPickerPicture(slot, *choice.first, choice.second, _cards, true); });
    }
}

void SettingsWindow::BindToggles()
{
    // Open calls this at every opening, so the flag keeps the handlers from being registered
    // again.
    if (_bound)
        return;
    _bound = true;
    _settingsToggles.AddSuitModeHandlers(_services);
    // Binds a plain switch: store the value, then log it under the given name. A null name stores
    // without logging, as for the left-handed switch. The pointers are copied into the handler, so
    // it doesn't depend on this local lambda.
    auto bindSwitch = [this](const char* path, const char* parameter, void (*store)(bool)) {
        OnToggle(path, [this, parameter, store](bool on) {
            store(on);
            if (parameter)
                _services.LogSwitch(parameter, on);
        });
    };
    // Bound by hand because the sound volume has to follow the switch at once as well as the
    // stored value.
    OnToggle(SettingsToggles::SoundsToggle, [this](bool on) {
        GameSettings::SetIsSoundOn(on);
        _services.SetSoundVolume(on ? 1.f : 0.f);
        _services.LogSwitch("Sounds", on);
    });
    bindSwitch(SettingsToggles::TimeMovesToggle, "TimeMoves", &GameSettings::SetIsTimeMovesOn);
    OnToggle(SettingsToggles::AnimationToggle, [](bool on) { SpiderGameSettings::SetIsAnimationDisabled(!on); });
    bindSwitch(SettingsToggles::LeftHandedToggle, nullptr, &SpiderGameSettings::SetIsLeftHanded);
    bindSwitch(SettingsToggles::UnrestrictedDealToggle, "UnrestrictedDeal", &SpiderGameSettings::SetUnrestrictedDealOn);
    bindSwitch(SettingsToggles::UnrestrictedUndoToggle, "UnrestrictedUndo", &SpiderGameSettings::SetUnrestrictedUndoOn);
    bindSwitch(SettingsToggles::AutoHintsToggle, "AutoHints", &SpiderGameSettings::SetAutoHintOn);
    bindSwitch(SettingsToggles::HighlightCardsToggle, "HighlightCards", &GameSettings::SetIsCardHighlightingOn);
}

void SettingsWindow::Open(const std::function<void()>& done)
{
    if (IsOpened() && !IsClosing())
        return;
    // Paired with the Pause(false) in Close. The early return above keeps a repeated Open from
    // running the setup twice, yet lets a window that is still closing be opened again.
    if (Manager())
        Manager()->Hub().Pause(true);
    // Set from the store at every opening, not only the first: a daily deal stores its own suit count
    // and the driver can write any key, and the window must never show a value the store does not hold.
    SetFromStore();
    // Comes after SetFromStore, so at the first opening the switches take their stored values
    // before these handlers exist and nothing is written back or logged.
    BindToggles();
    UIWindow::Open(done);
    // The maximum only ever raises the edge: 20 becomes 50, while 80 stays 80. Repeating it at
    // each opening therefore changes nothing further.
    ForEachTree(ScrollPath, [](Widget& scroll) {
        // The list ends 50 units above the window's bottom edge, clear of the rounded corner.
        scroll.rt.SetOffsetMin({scroll.rt.OffsetMin().x, std::max(scroll.rt.OffsetMin().y, 50.f)});
    });
    ReanchorRows();
    StartRoutine(EqualiseOrientationLabels());
}

void SettingsWindow::Close(const std::function<void()>& done)
{
    // Without this check, closing a window that isn't open would lift a pause that something else
    // had asked for.
    if (!IsOpened())
        return;
    if (Manager())
        Manager()->Hub().Pause(false);
    UIWindow::Close(done);
}

void SettingsWindow::HandleOrientationChanged(Tindra::UI::Orientation orientation, Host::Vec2 screenSize)
{
    // The base handles the change first, because ReanchorRows reads the current orientation from
    // the window.
    UIWindow::HandleOrientationChanged(orientation, screenSize);
    ReanchorRows();
    if (IsActive())
        StartRoutine(EqualiseOrientationLabels());
}

// Translated labels differ in length, so the common size found for the last language no longer
// fits and is worked out again.
void SettingsWindow::OnLocalizeCall()
{
    if (IsActive())
        StartRoutine(EqualiseOrientationLabels());
}

// Portrait stretches the panel across the full width, from anchor 0 to 1; landscape narrows it to
// the band between the two landscape anchors. The horizontal position is reset so that no earlier
// shift remains.
void SettingsWindow::ReanchorRows()
{
    const bool landscape = CurrentOrientation() == Tindra::UI::Orientation::Landscape;
    for (const std::string& path : _layoutElements)
        ForEachTree(path, [&](Widget& w) {
            w.rt.anchorMin.x = landscape ? _landscapeAnchorMin : 0.f;
            w.rt.anchorMax.x = landscape ? _landscapeAnchorMax : 1.f;
            w.rt.anchoredPosition.x = 0;
        });
}

Host::Routine SettingsWindow::EqualiseOrientationLabels()
{
    // Each label is fitted alone with the common ceiling, then all three take the smallest size any got,
    // so the three options read as one row.
    co_await Host::EndOfFrame();
    // The cap left by the last run must be lifted first. If it had settled at 24, shorter labels
    // could otherwise never grow back towards 38.
    for (const std::string& path : _orientationsTexts)
        ForEachTree(path, [](Widget& w) {
            if (w.text)
                w.text->capSize = OrientationLabelMax;
        });
    co_await Host::EndOfFrame();
    // Lays the window out now, so that the fitted sizes read below belong to the raised cap.
    if (Manager())
        Tindra::UI::UILayout::Run(Root(), Host::Rect{0, 0, ScreenSize().x, ScreenSize().y}, Manager()->CanvasScale());
    // Fitted sizes of 38, 31 and 35 give 31 for all three. A label with no fitted size yet,
    // reported as 0, is skipped, as it would shrink the whole row to nothing.
    float smallest = OrientationLabelMax;
    for (const std::string& path : _orientationsTexts)
        if (Widget* w = Find(path); w && w->text && w->text->fittedSize > 0)
            smallest = std::min(smallest, w->text->fittedSize);
    co_await Host::EndOfFrame();
    for (const std::string& path : _orientationsTexts)
        ForEachTree(path, [smallest](Widget& w) {
            if (w.text)
                w.text->capSize = smallest;
        });
}

// --- orientation and pickers ---------------------------------------------------------------------------

void SettingsWindow::OnOrientationTypeChangeClick(int orientationType)
{
    const auto chosen = Common::OrientationType(orientationType);
    if (chosen == GameSettings::OrientationType())
        return;
    GameSettings::SetOrientationType(chosen);
    _services.LogOrientation(chosen);
}

// Looked up at each use and not kept. The result is null without a manager, when no window has
// that name, or when the window found is of another type, so callers check it.
Tindra::UI::PickerWindow* SettingsWindow::Picker() const
{
    return Manager() ? dynamic_cast<Tindra::UI::PickerWindow*>(Manager()->FindWindow("PickerWindow")) : nullptr;
}

// Callers must have checked that the picker and the manager exist. Items, index, title and painter
// are set before opening, because the picker's Open reads them to fill its rows and to note the
// index it may revert to.
void SettingsWindow::OpenPicker(const Tindra::UI::PickerSettings& settings, int selected, const std::string& titleTerm)
{
    Tindra::UI::PickerWindow* picker = Picker();
    picker->SetItems(settings);
    picker->SetSelectedIndex(selected);
    picker->SetTitleTerm(titleTerm);
    picker->PaintIcon = [this](Widget& slot, const Tindra::UI::PickerSettings& s, int index) {
        ShowPickerPicture(slot, s, index, _cards, false);
    };
    Manager()->OpenWindow(*picker, true);
}

void SettingsWindow::OnCardFaceClicked()
{
    Tindra::UI::PickerWindow* picker = Picker();
    // The picker is shared by three rows. Subscribing while it is open would overwrite the ids of
    // the current visit, which could then no longer be removed.
    if (!picker || Manager()->IsWindowOpen(picker))
        return;
    // The card face is the one choice applied while the picker is still open, so it listens to
    // changes as well as to the close.
    _pickerSubscriptions = {picker->AddOnPickerChangeValue([this](int v) { HandleCardFaceChanged(v); }),
                            picker->AddOnPickerClosed([this](int v) { HandleCardFacePickerClosed(v); })};
    OpenPicker(_pickers.cardFaces, int(GameSettings::CardFace()), "SETTINGS_CARD_FACE");
}

void SettingsWindow::HandleCardFaceChanged(int value)
{
    StartRoutine(ApplyCardFaceAtEndOfFrame(value));
}

Host::Routine SettingsWindow::ApplyCardFaceAtEndOfFrame(int value)
{
    // Waits until the frame's end before storing and redrawing. The value is a by-value parameter,
    // so it stays valid across the wait.
    co_await Host::EndOfFrame();
    // A revert arrives here as an ordinary change back to the starting value, so it is stored and
    // logged like a tap. Only a value already stored skips that, and the icon below is redrawn
    // either way.
    if (value != int(GameSettings::CardFace())) {
        GameSettings::SetCardFace(Common::CardFaceType(value));
        if (value >= 0 && value < int(_pickers.cardFaces.items.size()))
            _services.LogPickerItem("CardFace", _pickers.cardFaces.items[size_t(value)].name);
        else
            Host::Log::Warning("Not supported cardFace " + std::to_string(value));
    }
    ForEachTree(CardFaceIcon, [&](Widget& slot) { ShowPickerPicture(slot, _pickers.cardFaces, value, _cards, true); });
}

// The value is unused because each change has already been applied by its own routine. Removing
// the subscriptions from inside the close notification works because the picker raises from a copy
// of its list.
void SettingsWindow::HandleCardFacePickerClosed(int)
{
    if (auto* picker = Picker())
        for (int id : _pickerSubscriptions)
            picker->RemoveSubscription(id);
    _pickerSubscriptions.clear();
}

void SettingsWindow::OnCardBackClicked()
{
    Tindra::UI::PickerWindow* picker = Picker();
    if (!picker || Manager()->IsWindowOpen(picker))
        return;
    // Only the close is heard, so browsing card backs stores nothing until the picker goes away.
    _pickerSubscriptions = {picker->AddOnPickerClosed([this](int v) { HandleChoiceClosed(v, "CardBack"); })};
    OpenPicker(_pickers.cardBacks, int(GameSettings::CardBack()), "SETTINGS_CARD_BACK");
}

void SettingsWindow::OnBackgroundClicked()
{
    Tindra::UI::PickerWindow* picker = Picker();
    if (!picker || Manager()->IsWindowOpen(picker))
        return;
    _pickerSubscriptions = {picker->AddOnPickerClosed([this](int v) { HandleChoiceClosed(v, "Background"); })};
    OpenPicker(_pickers.backgrounds, int(GameSettings::Background()), "SETTINGS_BACKGROUND");
}

// With 1 stored and 4 chosen, done stores 4 and logs the name of item 4. Backing out reports 1
// again, which matches the store, so nothing is stored or logged and only the icon is redrawn.
void SettingsWindow::HandleChoiceClosed(int value, const char* kind)
{
    HandleCardFacePickerClosed(value);
    // The kind selects the list, the stored setting and the icon, and also serves as the logged
    // name; anything but "CardBack" is treated as the background.
    const bool back = std::string(kind) == "CardBack";
    const Tindra::UI::PickerSettings& list = back ? _pickers.cardBacks : _pickers.backgrounds;
    const int stored = back ? int(GameSettings::CardBack()) : int(GameSettings::Background());
    if (value != stored) {
        if (back)
            GameSettings::SetCardBack(Common::CardBackType(value));
        else
            GameSettings::SetBackground(Common::BackgroundType(value));
        // The range check guards the name lookup; a value outside the list gives a warning in
        // place of a log entry.
        if (value >= 0 && value < int(list.items.size()))
            _services.LogPickerItem(kind, list.items[size_t(value)].name);
        else
            Host::Log::Warning(std::string(back ? "Not supported cardBack " : "Not supported backType ") +
                               std::to_string(value));
    }
    ForEachTree(back ? CardBackIcon : BackgroundIcon,
                [&](Widget& slot) { ShowPickerPicture(slot, list, value, _cards, true); });
}

// --- buttons -------------------------------------------------------------------------------------------

void SettingsWindow::OnRulesButtonClicked()
{
    _services.LogInfo("Scoring");
    if (Manager())
        if (Tindra::UI::UIWindow* rules = Manager()->FindWindow("RulesWindow"))
            Manager()->OpenWindow(*rules, true);
}

void SettingsWindow::OnStatisticsButtonClicked()
{
    if (Manager())
        if (Tindra::UI::UIWindow* statistics = Manager()->FindWindow("StatisticsWindow"))
            Manager()->OpenWindow(*statistics, true);
}

// Asks the service for its own leaderboards and also shows the scores as an info page. The lines
// are joined with a break between them and none at the ends; when there are no lines, a localised
// "no scores" text takes their place.
void SettingsWindow::OnLeaderboardsButtonClicked()
{
    _services.LogInfo("Leaderboards");
    _services.ShowLeaderboards();
    std::string body;
    for (const std::string& line : _services.LeaderboardLines())
        body += (body.empty() ? "" : "\n") + line;
    ShowInfo("SETTINGS_LEADERBOARDS", body.empty() ? Host::Localization::Get("SETTINGS_NO_SCORES") : body);
}

void SettingsWindow::OnAchievementsButtonClicked()
{
    _services.LogInfo("Achievements");
    _services.ShowAchievements();
    std::string body;
    for (const std::string& line : _services.AchievementLines())
        body += (body.empty() ? "" : "\n") + line;
    ShowInfo("SETTINGS_ACHIEVEMENTS", body);
}

void SettingsWindow::OnLikeButtonClicked()
{
    _services.LogInfo("Social", "FB");
    _services.OpenLink(ISettingsServices::Link::SocialPage);
}

void SettingsWindow::OnFollowButtonClicked()
{
    _services.LogInfo("Social", "Twitter");
    _services.OpenLink(ISettingsServices::Link::SecondSocial);
}

// The localised invitation receives the app's name and the share link, in that order, so
// translations must keep to those two arguments.
void SettingsWindow::OnInviteButtonClicked()
{
    _services.LogInfo("Invite");
    const std::string name = _services.AppName();
    _services.Share(name, Host::Localization::GetFormatted("INVITE_TEXT", {name, _services.ShareLink()}));
    ShowToast(Host::Localization::Get("SETTINGS_COPIED"));
}

void SettingsWindow::OnShareButtonClicked()
{
    _services.LogInfo("Invite");
    // The share row shares the game's link itself, so the tap gives the player something to paste.
    const std::string name = _services.AppName();
    _services.Share(name, name + ": " + _services.ShareLink());
    ShowToast(Host::Localization::Get("SETTINGS_COPIED"));
}

// The thanks appear straight after the request, with no wait for whether the player rated.
void SettingsWindow::OnRateButtonClicked()
{
    _services.LogInfo("Rate");
    _services.RequestRating();
    ShowToast(Host::Localization::Get("SETTINGS_RATE_THANKS"));
}

void SettingsWindow::OnCustomerSupportButtonClicked()
{
    _services.LogInfo("Customer_Support");
    ShowInfo("SETTINGS_SUPPORT", Host::Localization::GetFormatted("SETTINGS_SUPPORT_TEXT", {_services.SupportEmail()}));
}

void SettingsWindow::OnPrivacyPolicyButtonClicked()
{
    _services.LogInfo("Privacy_Policy");
    _services.OpenLink(ISettingsServices::Link::PrivacyPolicy);
}

void SettingsWindow::OnTermsOfServiceButtonClicked()
{
    _services.LogInfo("Terms_Of_Service");
    _services.OpenLink(ISettingsServices::Link::TermsOfService);
}

void SettingsWindow::OnPrivacyCenterButtonClicked()
{
    _services.LogInfo("Privacy_Center");
    ShowInfo("SETTINGS_PRIVACY_CENTER", Host::Localization::Get("SETTINGS_PRIVACY_CENTER_TEXT"));
}

void SettingsWindow::OnAcknowledgementsButtonClicked()
{
    _services.LogInfo("Acknowledgements");
    ShowInfo("SETTINGS_ACKNOWLEDGEMENTS", Host::Localization::Get("SETTINGS_ACKNOWLEDGEMENTS_TEXT"));
}

void SettingsWindow::OnMoreGamesButtonClicked()
{
    _services.LogInfo("More_Games");
    _services.OpenLink(ISettingsServices::Link::PublisherPage);
}

// Closing goes through the manager, not straight to Close, so that the window stack stays in step.
void SettingsWindow::OnDoneButtonClicked()
{
    if (Manager())
        Manager()->CloseActiveWindow();
}

void SettingsWindow::ShowInfo(const std::string& titleTerm, const std::string& body)
{
    auto* alert = Manager() ? dynamic_cast<Tindra::UI::AlertWindow*>(Manager()->FindWindow("AlertWindow")) : nullptr;
    // An alert that is already open may be asking a question of its own; its text and callbacks
    // must not be replaced, so the info page is dropped.
    if (!alert || Manager()->IsWindowOpen(alert))
        return;
    // The alert is shared with the HUD's questions: the backdrop closes an info page only, so every way
    // of closing it puts the flag back.
    alert->IsHandleFadeClick = true;
    alert->OnOkButtonClicked = [alert] { alert->IsHandleFadeClick = false; };
    alert->OnCancelButtonClicked = [alert] { alert->IsHandleFadeClick = false; };
    alert->Prepare(Host::Localization::Get(titleTerm), body, "", Host::Localization::Get("CLOSE_BUTTON"), "");
    Manager()->OpenWindow(*alert, true);
}

void SettingsWindow::ShowToast(const std::string& text)
{
    _toastText = text;
    SetText(std::string(ToastPath) + "/Label", text);
    SetVisible(ToastPath, true);
    // Stops the earlier countdown. With toasts at 0 and 2 seconds, the first timer would otherwise
    // hide the second toast at 2.5, after half a second; restarted, it stays until 4.5.
    StopRoutine(_toastRoutine);
    _toastRoutine = StartRoutine(HideToastLater());
}

Host::Routine SettingsWindow::HideToastLater()
{
    // Counted in real time, since the game is kept paused while this window is open.
    co_await Host::WaitRealSeconds(ToastSeconds);
    SetVisible(ToastPath, false);
    _toastText.clear();
}

} // namespace Tindra::Spider::UI
