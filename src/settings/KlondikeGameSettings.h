#pragma once
// The settings that the Spider game shares with the Klondike game. "LeftHanded" is the same stored value
// as SpiderGameSettings::IsLeftHanded, and the Klondike key "AnimationDisabled" the same as
// SpiderGameSettings::IsAnimationDisabled.
namespace Tindra::Klondike {

class KlondikeGameSettings
{
  public:
    static bool IsLeftHanded();
    static void SetIsLeftHanded(bool value); // then LeftHanded
    // Whether the daily-deal reminder is wanted.
    static bool SubscribeToDailyPushNotification();
    static void SetSubscribeToDailyPushNotification(bool value);
};

} // namespace Tindra::Klondike
