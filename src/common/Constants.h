#pragma once
// Constants shared by the card table, the windows and the services.
//
//   Solitaire     drag threshold and drawing orders
//   Animations    durations (seconds unless a name says otherwise)
//   UI            window timings and banner/landscape offsets
//   Vector3Consts fixed vectors
//   SoundNames    clip names of the audio player
//   Settings      keys of the settings store, the save-file prefix and the legacy store
//   Analytics     categories, event names and parameter names
#include "host/Math.h"
#include "host/SaveFile.h"

namespace Tindra::Common {

class Constants
{
  public:
    struct Solitaire
    {
        static constexpr float DragDeadDistance = 0.1f; // world units a press must travel to become a drag
        static constexpr int DefaultMaxCards = 15;
        static constexpr int BackSortingOrder = 1;
        static constexpr int BackgroundSortingOrder = 3;
        static constexpr int FaceSortingOrder = 4;
        static constexpr int OverlaySortingOrder = 6;
        static constexpr int SortingDistance = 20; // between neighbouring cards of a pile, room for their parts
        static constexpr int WrongMoveSortingDistance = 10;
        static constexpr int MaxSortingOrder = 10000; // cards in flight or dragged draw from here up
    };

    struct Animations
    {
        static constexpr float MoveDuration = 0.25f;
        static constexpr float SimulateDuration = 1.0f;
        static constexpr float MinimumDuration = 1e-6f; // what every duration becomes while animations are off
        static constexpr float MinMovingDist = 0.001f;  // world units
        static constexpr float HighlightDuration = 1.5f;
        static constexpr float SuitEffectDelay = 0.2f;
        static constexpr float WrongMoveDuration = 0.5f;
        static constexpr float HintFadeDuration = 0.2f;
        static constexpr float HintTextDuration = 1.5f;
        static constexpr float HintLimitTextDuration = 7.0f;
        static constexpr float HintFlashShowTextDuration = 1.0f;
        static constexpr float HintFlashHideTextDuration = 0.4f;
        static constexpr float RotationDuration = 0.25f;
        static constexpr float JumpDuration = 0.5f;
    };

    struct UI
    {
        static constexpr float FadeTime = 0.25f;   // seconds
        static constexpr float WindowTime = 0.35f; // seconds
        static constexpr float WindowFade = 0.75f;
        static constexpr float BannerSeparator = 8.0f;
        static constexpr float BannerWorldOffset = 0.2f;    // world units
        static constexpr float LandscapeWorldOffset = 0.8f; // world units
        static constexpr float LandscapeLabelOffset = 50.0f;
    };

    struct Vector3Consts
    {
        static constexpr Host::Vec3 WrongMove{0.25f, 0.0f, 0.0f}; // world units of the refused-move shake
    };

    struct SoundNames
    {
        static constexpr const char* MoveFoundation = "MoveFoundation";
        static constexpr const char* CardMove = "CardMove";
        static constexpr const char* CardDraw = "CardDraw";
        static constexpr const char* Shuffle = "Shuffle";
        static constexpr const char* UndoMove = "UndoMove";
        static constexpr const char* DealDown = "DealDown";
        static constexpr const char* WrongMove = "WrongMove";
        static constexpr const char* Victory = "Victory";
        static constexpr const char* Hint = "Hint";
        static constexpr const char* CardOpen = "CardOpen";
        static constexpr const char* DealCard = "DealCard";
        static constexpr const char* FillDeck = "FillDeck";
        static constexpr const char* DealDeck = "DealDeck";
        static constexpr const char* RecycleWaste = "RecycleWaste";
        static constexpr const char* CardRun = "CardRun";
        static constexpr const char* StockShift = "StockShift";
    };

    // Keys of the settings store; each member is named as the key it holds. The Spider game's own keys
    // are in SpiderConstants::Settings; all share one flat key space.
    struct Settings
    {
        static constexpr const char* FirstLoad = "FirstLoad";
        static constexpr const char* SoundOn = "SoundOn";
        static constexpr const char* WinCount = "WinCount";
        static constexpr const char* CardFaceType = "CardFaceType";
        static constexpr const char* CardBackType = "CardBackType";
        static constexpr const char* BackgroundType = "BackgroundType";
        static constexpr const char* CardHighlightingOn = "CardHighlightingOn";
        static constexpr const char* TimeMovesOn = "TimeMovesOn";
        static constexpr const char* PromptedPushRegistration = "PromptedPushRegistration";
        static constexpr const char* GameCardsState = "GameCardsState";
        static constexpr const char* TestGameCardsState = "TestGameCardsState";
        static constexpr const char* SessionCount = "SessionCount";
        static constexpr const char* OrientationType = "OrientationType";
        // Shared with the Klondike settings (and, for the last two, with the Spider ones).
        static constexpr const char* SubscribeToDailyPushNotification = "SubscribeToDailyPushNotification";
        static constexpr const char* LeftHanded = "LeftHanded";
        static constexpr const char* AnimationDisabled = "AnimationDisabled";

        // Names the current save facility: a file moved over from the older facility keeps its old name
        // behind this prefix (e.g. the statistics file), and a moved key may carry it as a suffix.
        static constexpr const char* FilePrefix = "ksf";

        // The legacy store: the older facility's records in the preferences file. Only read and emptied.
        using DefaultSettings = Host::LegacyPrefs;
    };

    struct Analytics
    {
        struct Category
        {
            static constexpr const char* App = "App";
            static constexpr const char* Game = "Game";
            static constexpr const char* Settings = "Settings";
            static constexpr const char* Statistics = "Statistics";
            static constexpr const char* Info = "Info";
        };

        struct Names
        {
            static constexpr const char* GameLoss = "Game_Loss";
            static constexpr const char* RandomGameStart = "Random_Game_Start";
            static constexpr const char* GameReplay = "Game_Replay";
            static constexpr const char* RandomGameWin = "Random_Game_Win";
            static constexpr const char* DailyDealGameWin = "DailyDeal_Game_Win";
            static constexpr const char* DailyDealStart = "DailyDealStart";
            static constexpr const char* Set = "Set";
            static constexpr const char* Reset = "Reset";
            static constexpr const char* Tutorial = "Tutorial";
            static constexpr const char* MoreGames = "More_Games";
            static constexpr const char* Scoring = "Scoring";
            static constexpr const char* Leaderboards = "Leaderboards";
            static constexpr const char* Achievements = "Achievements";
            static constexpr const char* Social = "Social";
            static constexpr const char* Invite = "Invite";
            static constexpr const char* Rate = "Rate";
            static constexpr const char* CustomerSupport = "Customer_Support";
            static constexpr const char* PrivacyPolicy = "Privacy_Policy";
            static constexpr const char* TermsOfService = "Terms_Of_Service";
            static constexpr const char* PrivacyCenter = "Privacy_Center";
            static constexpr const char* Acknowledgements = "Acknowledgements";
            static constexpr const char* LogShareResult = "LogShareResult";
        };

        struct Labels
        {
            static constexpr const char* Facebook = "FB";
            static constexpr const char* Twitter = "Twitter";
        };

        struct Parameters
        {
            static constexpr const char* Date = "Date";
            static constexpr const char* SuitsCount = "SuitsCount";
            static constexpr const char* SuitCountMode = "SuitCountMode";
            static constexpr const char* Sounds = "Sounds";
            static constexpr const char* CardFace = "CardFace";
            static constexpr const char* CardBack = "CardBack";
            static constexpr const char* Background = "Background";
            static constexpr const char* TimeMoves = "TimeMoves";
            static constexpr const char* UnrestrictedDeal = "UnrestrictedDeal";
            static constexpr const char* UnrestrictedUndo = "UnrestrictedUndo";
            static constexpr const char* HighlightCards = "HighlightCards";
            static constexpr const char* AutoHints = "AutoHints";
            static constexpr const char* Orientation = "Orientation";
        };
    };
};

} // namespace Tindra::Common
