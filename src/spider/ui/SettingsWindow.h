#pragma once
// The settings window: every setting of the game, each written to the settings store the moment its
// control changes (the store's setters tell the table, so looks change at once and rules at the next
// deal), the pickers for the card face (live), the card back and the table (on done), and the ways out to
// the rules, the statistics and the outside services. The game is paused while it is open, also while
// a window opened from it sits on top. Layout: assets/designer/windows/SettingsWindow.json; controls are
// found by the paths below. Main thread only.
//
// Sections: the services the window needs; SettingsToggles; SettingsWindow.
#include "common/model/CardEnums.h"
#include "common/model/SettingsEnums.h"
#include "host/Routine.h"
#include "spider/ui/PickerItems.h"
#include "ui/UIWindow.h"

#include <optional>
#include <string>
#include <vector>

namespace Tindra::UI {
class PickerWindow;
}

namespace Tindra::Spider::UI {

// What the window asks of the app: analytics, the sound volume and the outside services (browser,
// sharing, rating, achievements and leaderboards, the maker SDK's pages). The app wires them to its
// services; tests record them.
class ISettingsServices
{
  public:
    enum class Link
    {
        SocialPage,   // the like button
        SecondSocial, // the follow button
        PrivacyPolicy,
        TermsOfService,
        PublisherPage // more games
    };

    virtual ~ISettingsServices() = default;
    // "Settings"/"Set" with one parameter.
    virtual void LogSwitch(const char* parameter, bool on) = 0;
    virtual void LogSuitCountMode(Common::SuitCountMode mode) = 0;
    virtual void LogOrientation(Common::OrientationType orientation) = 0;
    virtual void LogPickerItem(const char* parameter, const std::string& itemName) = 0;
    // "Info" events; a label only for the social buttons.
    virtual void LogInfo(const char* name, std::optional<std::string> label = std::nullopt) = 0;

    virtual void SetSoundVolume(float volume) = 0;
    // The link is opened in the system browser, after the game is saved (the app may not come back).
    virtual void OpenLink(Link link) = 0;
    virtual std::string AppName() const = 0;
    virtual std::string ShareLink() const = 0;
    // The share dialog: the window build puts the text on the clipboard.
    virtual void Share(const std::string& title, const std::string& text) = 0;
    virtual void RequestRating() = 0;
    virtual void ShowAchievements() = 0;
    virtual void ShowLeaderboards() = 0;
    // One line per achievement ("First Win: 1/1") and per leaderboard ("One Suit Score: 812").
    virtual std::vector<std::string> AchievementLines() const = 0;
    virtual std::vector<std::string> LeaderboardLines() const = 0;
    // The privacy centre button's title, as the consent service names it.
    virtual std::string PrivacyCenterTitle() const = 0;
    virtual std::string SupportEmail() const = 0;
};

// The window's toggles, set from the store and wired to it.
class SettingsToggles
{
  public:
    static constexpr const char* SoundsToggle = "Panel/Scroll/List/Sounds";
    static constexpr const char* TimeMovesToggle = "Panel/Scroll/List/TimeMoves";
    static constexpr const char* AnimationToggle = "Panel/Scroll/List/Animation";
    static constexpr const char* LeftHandedToggle = "Panel/Scroll/List/LeftHanded";
    static constexpr const char* SuitModeOneToggle = "Panel/Scroll/List/Suits/One";
    static constexpr const char* SuitModeTwoToggle = "Panel/Scroll/List/Suits/Two";
    static constexpr const char* SuitModeFourToggle = "Panel/Scroll/List/Suits/Four";
    static constexpr const char* OrientationAutoToggle = "Panel/Scroll/List/Orientation/Auto";
    static constexpr const char* OrientationPortraitToggle = "Panel/Scroll/List/Orientation/Portrait";
    static constexpr const char* OrientationLandscapeToggle = "Panel/Scroll/List/Orientation/Landscape";
    static constexpr const char* UnrestrictedDealToggle = "Panel/Scroll/List/UnrestrictedDeal";
    static constexpr const char* UnrestrictedUndoToggle = "Panel/Scroll/List/UnrestrictedUndo";
    static constexpr const char* AutoHintsToggle = "Panel/Scroll/List/AutoHints";
    static constexpr const char* HighlightCardsToggle = "Panel/Scroll/List/HighlightCards";

    explicit SettingsToggles(Tindra::UI::UIWindow& window) : _window(window) {}
    // Every toggle from the store, raising nothing.
    void Init();
    // The suit-mode toggles' handlers: the mode is stored (and logged) only when it differs.
    void AddSuitModeHandlers(ISettingsServices& services);

  private:
    Tindra::UI::UIWindow& _window;
};

class SettingsWindow final : public Tindra::UI::UIWindow, public Host::RoutineOwner
{
  public:
    // services: not owned, outlives the window. pickers: the designer's picker lists. cards: the table's
    // card design, for the face previews (may be null: the face rows then show no picture).
    SettingsWindow(ISettingsServices& services, PickerLists pickers, const Common::CardCreatorDesign* cards);
    ~SettingsWindow() override;

    void Init(Tindra::UI::UIManagerNew& manager, Tindra::UI::Orientation orientation, Host::Vec2 screenSize) override;
    void Open(const std::function<void()>& done) override;
    void Close(const std::function<void()>& done) override;
    void HandleOrientationChanged(Tindra::UI::Orientation orientation, Host::Vec2 screenSize) override;
    void OnLocalizeCall() override;

    // --- handlers ---
    void OnOrientationTypeChangeClick(int orientationType);
    void OnCardFaceClicked();
    void OnCardBackClicked();
    void OnBackgroundClicked();
    void OnRulesButtonClicked();
    void OnStatisticsButtonClicked();
    void OnLeaderboardsButtonClicked();
    void OnAchievementsButtonClicked();
    void OnLikeButtonClicked();
    void OnFollowButtonClicked();
    void OnInviteButtonClicked();
    void OnShareButtonClicked();
    void OnRateButtonClicked();
    void OnCustomerSupportButtonClicked();
    void OnPrivacyPolicyButtonClicked();
    void OnTermsOfServiceButtonClicked();
    void OnPrivacyCenterButtonClicked();
    void OnAcknowledgementsButtonClicked();
    void OnMoreGamesButtonClicked();
    void OnDoneButtonClicked();

    // The note shown after a text went to the clipboard (empty when none is shown).
    const std::string& ToastText() const { return _toastText; }

  protected:
    void OnCreated() override;

  private:
    void SetFromStore();
    void BindToggles();
    void ShowIcons();
    void ReanchorRows();
    Tindra::UI::PickerWindow* Picker() const;
    void OpenPicker(const Tindra::UI::PickerSettings& settings, int selected, const std::string& titleTerm);
    void HandleCardFaceChanged(int value);
    void HandleCardFacePickerClosed(int value);
    void HandleChoiceClosed(int value, const char* kind);
    void ShowInfo(const std::string& titleTerm, const std::string& body);
    void ShowToast(const std::string& text);
    Host::Routine ApplyCardFaceAtEndOfFrame(int value);
    Host::Routine EqualiseOrientationLabels();
    Host::Routine HideToastLater();

    ISettingsServices& _services;
    PickerLists _pickers;
    const Common::CardCreatorDesign* _cards;
    SettingsToggles _settingsToggles;
    std::vector<std::string> _orientationsTexts;
    std::vector<std::string> _layoutElements;
    float _landscapeAnchorMin = 0.15f;
    float _landscapeAnchorMax = 0.85f;
    bool _bound = false;
    std::vector<int> _pickerSubscriptions;
    int _windowCloseSubscription = 0;
    std::string _toastText;
    Host::RoutineHandle _toastRoutine;
};

} // namespace Tindra::Spider::UI
