#pragma once
// The general settings and small counters of the game, one static property per key. Every read goes to
// the store; setters that change the table notify the event hub right after the write, even when the
// value did not change (without a hub they just store).
#include "common/model/SettingsEnums.h"

#include <string>

namespace Tindra::Host {
class StackedText;
}

namespace Tindra::Common {

class GameSettings
{
  public:
    static bool IsFirstLoad(); // true until the first-run prompt is done with
    static void SetIsFirstLoad(bool value);
    static bool IsSoundOn();
    static void SetIsSoundOn(bool value);
    static int WinCount();
    static void SetWinCount(int value);
    // Face_2 on a fresh install.
    static CardFaceType CardFace();
    static void SetCardFace(CardFaceType value); // then ChangeCardFace
    static CardBackType CardBack();
    static void SetCardBack(CardBackType value); // then ChangeCardBack
    static BackgroundType Background();
    static void SetBackground(BackgroundType value); // then ChangeBackgroundType
    static bool IsCardHighlightingOn();
    static void SetIsCardHighlightingOn(bool value); // then CardHighlight
    static bool IsTimeMovesOn();
    static void SetIsTimeMovesOn(bool value); // then ChangeTimeMoves
    static bool HasPromptedForPushRegistration();
    static void SetHasPromptedForPushRegistration(bool value);
    // The saved game as JSON text; empty when there is none.
    static std::string GameCardsState();
    static void SetGameCardsState(const std::string& value);
    // The same text kept in pieces between saves, so that a long game's save costs what changed.
    static void SetGameCardsState(const Host::StackedText& value);
    static std::string TestGameCardsState();
    static void SetTestGameCardsState(const std::string& value);
    static void SetTestGameCardsState(const Host::StackedText& value);
    static int SessionCount();
    static void SetSessionCount(int value);
    static Common::OrientationType OrientationType();
    static void SetOrientationType(Common::OrientationType value); // then applies the orientation

    // Removes the saved game from both stores (a won game is not offered again).
    static void DeleteGameCardsState();
    // Asks the screen for the orientation of `orientationType` without storing it: Portrait locks
    // portrait, Landscape locks landscape turned left, Auto and anything else rotate freely.
    static void SetAutorotationParams(Common::OrientationType orientationType);
};

} // namespace Tindra::Common
