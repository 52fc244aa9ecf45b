#pragma once
// Constants of the Spider game: scoring, timings, its settings keys and the names of its achievements and
// leaderboards.
namespace Tindra::Spider {

class SpiderConstants
{
  public:
    struct Solitaire
    {
        static constexpr int CardRevealed = 10;         // a move that uncovers a face-down card
        static constexpr int FoundationCompleted = 130; // a move that completes a King-to-Ace run
        static constexpr int UndoPenalty = 5;
        static constexpr int UndoFromStockPenalty = 100; // undoing a stock deal, instead of the above
        static constexpr int TimeBonus = 1000000;        // divided by the elapsed whole seconds at a win
        static constexpr int MinMoves = 51;              // at or below: the full move bonus
        static constexpr int MaxMovesOneSuit = 150;      // at or above: no move bonus
        static constexpr int MaxMovesTwoSuits = 300;
        static constexpr int MaxMovesFourSuits = 500;
        static constexpr int MaxMovesBonus = 10000;
        static constexpr int MinMovesBonus = 0;
    };

    struct Animations
    {
        static constexpr float HintAutoShow = 15.0f;      // seconds without a touch before the automatic hint
        static constexpr float DelayBetweenCards = 0.03f; // seconds between the cards of a deal
        static constexpr float DealOnePause = 0.02f;      // seconds
        static constexpr float WinMovePause = 0.1f;       // seconds
    };

    // Keys of the Spider settings, in the same key space as Constants::Settings ("LeftHanded" and
    // "AnimationDisabled" are the same stored values there).
    struct Settings
    {
        static constexpr const char* SuitCountMode = "SuitsCountsMode";
        static constexpr const char* UnrestrictedDealOn = "UnrestrictedDealOn";
        static constexpr const char* UnrestrictedUndoOn = "UnrestrictedUndoOn";
        static constexpr const char* AutoHintOn = "AutoHintOn";
        static constexpr const char* AnimationDisabled = "AnimationDisabled";
        static constexpr const char* LeftHanded = "LeftHanded";
        static constexpr const char* PreviousCardsOrder = "SpiderPreviousCardsOrder";
    };

    // Entry ids of the games service; kept locally by the stand-in service.
    struct Achievements
    {
        static constexpr const char* FirstWin = "First Win";
        static constexpr const char* Beginner = "Beginner";
        static constexpr const char* Amateur = "Amateur";
        static constexpr const char* Professional = "Professional";
        static constexpr const char* Expert = "Expert";
        static constexpr const char* Champion = "Champion";
        static constexpr const char* Novice = "Novice";
        static constexpr const char* Competent = "Competent";
        static constexpr const char* Veteran = "Veteran";
    };

    struct Leaderboards
    {
        static constexpr const char* OneSuitWins = "One Suit Wins";
        static constexpr const char* OneSuitScore = "One Suit Score";
        static constexpr const char* TwoSuitsWins = "Two Suits Wins";
        static constexpr const char* TwoSuitsScore = "Two Suits Score";
        static constexpr const char* FourSuitsWins = "Four Suits Wins";
        static constexpr const char* FourSuitsScore = "Four Suits Score";
    };
};

} // namespace Tindra::Spider
