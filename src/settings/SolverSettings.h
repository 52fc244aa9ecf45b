#pragma once
// The settings of the solver's features, under keys of their own beside the Spider settings: winnable
// deals per suit count and the quiet still-winnable check, both off on a fresh install so that the game
// plays as it always has; and the deal code of the last random deal, kept beside the saved game.
// Every read goes to the store.
#include "common/model/CardEnums.h"

#include <string>

namespace Tindra::Spider {

class SolverSettings
{
  public:
    struct Keys
    {
        static constexpr const char* WinnableDealsOneSuitOn = "WinnableDealsOneSuitOn";
        static constexpr const char* WinnableDealsTwoSuitOn = "WinnableDealsTwoSuitOn";
        static constexpr const char* WinnableDealsFourSuitOn = "WinnableDealsFourSuitOn";
        static constexpr const char* StillWinnableCheckOn = "StillWinnableCheckOn";
        static constexpr const char* DealCode = "SpiderDealCode";
    };

    // Whether a random deal in this suit count is dealt only once the solver has proved it winnable.
    static bool WinnableDealsOn(Common::SuitCountMode mode);
    static void SetWinnableDealsOn(Common::SuitCountMode mode, bool value);
    static bool WinnableDealsOneSuitOn() { return WinnableDealsOn(Common::SuitCountMode::OneSuit); }
    static void SetWinnableDealsOneSuitOn(bool value) { SetWinnableDealsOn(Common::SuitCountMode::OneSuit, value); }
    static bool WinnableDealsTwoSuitOn() { return WinnableDealsOn(Common::SuitCountMode::TwoSuit); }
    static void SetWinnableDealsTwoSuitOn(bool value) { SetWinnableDealsOn(Common::SuitCountMode::TwoSuit, value); }
    static bool WinnableDealsFourSuitOn() { return WinnableDealsOn(Common::SuitCountMode::FourSuit); }
    static void SetWinnableDealsFourSuitOn(bool value) { SetWinnableDealsOn(Common::SuitCountMode::FourSuit, value); }
    // After each move, a check in the background that tells the player once when the game became lost.
    static bool StillWinnableCheckOn();
    static void SetStillWinnableCheckOn(bool value);
    // The code of the deal being played ("4-09F3A1C0"); empty for a deal that has none (a daily deal).
    static std::string DealCode();
    static void SetDealCode(const std::string& value);
};

} // namespace Tindra::Spider
