/*
 * Reads and writes the app's settings as typed values through SettingsResolver, keeping no copy of
 * a value here. Getters hand the resolver a default along with the key. Setters store first; those
 * for the card face and back, background, highlighting and time-and-moves setting then announce
 * the change on the hub, and the orientation setter passes its choice to the screen. Sound,
 * counters, flags and saved game texts are stored without an announcement.
 */
#include "settings/GameSettings.h"

#include "events/Communicator.h"
#include "settings/SettingsResolver.h"
#include "common/Constants.h"
#include "host/Screen.h"

namespace Tindra::Common {

namespace {

using Keys = Constants::Settings;

// T follows from the default value, so an enum default asks the resolver for that enum type, and
// the text getters pass std::string() to ask for a string.
template <class T> T Get(const char* key, const T& defaultValue)
{
    return SettingsResolver::GetSetting<T>(key, defaultValue);
}

template <class T> void Set(const char* key, const T& value)
{
    SettingsResolver::SetSetting<T>(key, value);
}

// Runs `raise` on the app's hub once it exists; before start-up the value is only stored.
template <class Raise> void Notify(Raise raise)
{
    if (Communicator* hub = Communicator::Instance())
        raise(*hub);
}

} // namespace

bool GameSettings::IsFirstLoad()
{
    return Get(Keys::FirstLoad, true);
}
void GameSettings::SetIsFirstLoad(bool value)
{
    Set(Keys::FirstLoad, value);
}

bool GameSettings::IsSoundOn()
{
    return Get(Keys::SoundOn, true);
}
void GameSettings::SetIsSoundOn(bool value)
{
    Set(Keys::SoundOn, value);
}

int GameSettings::WinCount()
{
    return Get<int32_t>(Keys::WinCount, 0);
}
void GameSettings::SetWinCount(int value)
{
    Set<int32_t>(Keys::WinCount, value);
}

CardFaceType GameSettings::CardFace()
{
    // The one default that differs from the one handed to the resolver: a fresh install shows Face_2,
    // while a stored value that no read can use falls back to Face_1.
    if (!SettingsResolver::IsExist(Keys::CardFaceType))
        return CardFaceType::Face_2;
    return Get(Keys::CardFaceType, CardFaceType::Face_1);
}
void GameSettings::SetCardFace(CardFaceType value)
{
    Set(Keys::CardFaceType, value);
    // Announced after the store, so that a listener reading CardFace() in response meets the new
    // choice. It is sent even when the value is the same as before.
    Notify([](Communicator& hub) { hub.ChangeCardFace(); });
}

CardBackType GameSettings::CardBack()
{
    return Get(Keys::CardBackType, CardBackType::CardBack_1);
}
void GameSettings::SetCardBack(CardBackType value)
{
    Set(Keys::CardBackType, value);
    Notify([](Communicator& hub) { hub.ChangeCardBack(); });
}

BackgroundType GameSettings::Background()
{
    return Get(Keys::BackgroundType, BackgroundType::Back_1);
}
void GameSettings::SetBackground(BackgroundType value)
{
    Set(Keys::BackgroundType, value);
    Notify([](Communicator& hub) { hub.ChangeBackgroundType(); });
}

bool GameSettings::IsCardHighlightingOn()
{
    // Read whenever a card's dimming changes: the key's text is made once, not on every read.
    static const std::string key = Keys::CardHighlightingOn;
    return SettingsResolver::GetSetting(key, true);
}
void GameSettings::SetIsCardHighlightingOn(bool value)
{
    Set(Keys::CardHighlightingOn, value);
    Notify([](Communicator& hub) { hub.CardHighlight(); });
}

bool GameSettings::IsTimeMovesOn()
{
    return Get(Keys::TimeMovesOn, true);
}
void GameSettings::SetIsTimeMovesOn(bool value)
{
    Set(Keys::TimeMovesOn, value);
    Notify([](Communicator& hub) { hub.ChangeTimeMoves(); });
}

bool GameSettings::HasPromptedForPushRegistration()
{
    return Get(Keys::PromptedPushRegistration, false);
}
void GameSettings::SetHasPromptedForPushRegistration(bool value)
{
    Set(Keys::PromptedPushRegistration, value);
}

std::string GameSettings::GameCardsState()
{
    return Get(Keys::GameCardsState, std::string());
}
void GameSettings::SetGameCardsState(const std::string& value)
{
    Set(Keys::GameCardsState, value);
}
// Writes the same key as the string overload, the one GameCardsState() reads and
// DeleteGameCardsState() removes.
void GameSettings::SetGameCardsState(const Host::StackedText& value)
{
    Set(Keys::GameCardsState, value);
}

std::string GameSettings::TestGameCardsState()
{
    return Get(Keys::TestGameCardsState, std::string());
}
void GameSettings::SetTestGameCardsState(const std::string& value)
{
    // The test state has its own key constant, separate from the one for the player's saved game,
    // and DeleteGameCardsState() does not address it.
    Set(Keys::TestGameCardsState, value);
}
void GameSettings::SetTestGameCardsState(const Host::StackedText& value)
{
    Set(Keys::TestGameCardsState, value);
}

int GameSettings::SessionCount()
{
    return Get<int32_t>(Keys::SessionCount, 0);
}
void GameSettings::SetSessionCount(int value)
{
    Set<int32_t>(Keys::SessionCount, value);
}

OrientationType GameSettings::OrientationType()
{
    // Inside the class the name OrientationType means this method, so the enumeration has to be
    // written with Common:: in front.
    return Get(Keys::OrientationType, Common::OrientationType::Auto);
}
void GameSettings::SetOrientationType(Common::OrientationType value)
{
    Set(Keys::OrientationType, value);
    // The choice takes effect at once. Reading OrientationType() does not touch the screen, so
    // applying a stored choice takes a call to SetAutorotationParams().
    SetAutorotationParams(value);
}

void GameSettings::DeleteGameCardsState()
{
    SettingsResolver::DeleteSetting(Keys::GameCardsState);
}

void GameSettings::SetAutorotationParams(Common::OrientationType orientationType)
{
    using Host::ScreenOrientation;
    switch (orientationType) {
    case Common::OrientationType::Portrait:
        Host::Screen::RequestOrientation(ScreenOrientation::Portrait);
        return;
    case Common::OrientationType::Landscape:
        Host::Screen::RequestOrientation(ScreenOrientation::LandscapeLeft);
        return;
    case Common::OrientationType::Auto:
        break;
    }
    // Auto and a value outside the enumeration both end here, so an odd stored number still gives
    // automatic rotation.
    Host::Screen::RequestOrientation(ScreenOrientation::AutoRotation);
}

} // namespace Tindra::Common
