#pragma once
// The Spider game's own settings: suit count, the two rule switches, automatic hints, left-handed table,
// animations and the card order of the last deal. Every read goes to the store.
#include "common/model/CardEnums.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Tindra::Spider {

class SpiderGameSettings
{
  public:
    // OneSuit on a fresh install; a stored integer other than 1, 2 or 4 also reads as OneSuit.
    static Common::SuitCountMode SuitCountMode();
    static void SetSuitCountMode(Common::SuitCountMode value);
    static bool UnrestrictedDealOn();
    static void SetUnrestrictedDealOn(bool value);
    static bool UnrestrictedUndoOn();
    static void SetUnrestrictedUndoOn(bool value);
    static bool AutoHintOn();
    static void SetAutoHintOn(bool value);
    static bool IsLeftHanded();
    static void SetIsLeftHanded(bool value); // then LeftHanded
    static bool IsAnimationDisabled();
    static void SetIsAnimationDisabled(bool value); // then SetAnimation
    // The order of the last deal (104 card indexes), or none before the first one.
    static std::optional<std::vector<int32_t>> PreviousCardsOrder();
    static void SetPreviousCardsOrder(const std::vector<int32_t>& value);
};

} // namespace Tindra::Spider
