#pragma once
// CardEngine: the game engine base of the playing screen. It makes the piles, has the cards made, runs a
// deal as a routine across frames, receives every touch a card or the dealer pile passes on, executes and
// takes back moves through its Mover, runs the win sequence, keeps the piles placed for the orientation,
// and answers the event hub. Everything that depends on the rules of one patience game is a virtual
// operation whose name begins with Do; the Spider rules engine is the one specialisation.
//
// Sections (CardEngine.cpp unless noted):
//   construction and scene        Scene, constructor, Start, destructor
//   state and lookups             State, GetCard, GetDeck, foundation queries, CreateCells
//   hub handlers (ICardEngine)    Handle*, TrySaveStatistics, GetDealType, CheatWin
//   card behaviour                drag container, YStartPoint, FindClosestDeck, CardDrag
//   rule virtuals                 the Do* operations with their base behaviour
//   routines (CardEngineFlow.cpp) Deal and its routine, undo and redo, orientation, the win
//
// Main thread only. Routines wait frame by frame on the engine-wide flags instead of locking.
#include "events/ICardEngine.h"
#include "core/Deck.h"
#include "core/EngineFlags.h"
#include "core/EngineHooks.h"
#include "core/ICardBehaviour.h"
#include "core/IMoveContext.h"
#include "core/Mover.h"
#include "core/TableServices.h"
#include "common/model/CardEnums.h"
#include "host/Node.h"
#include "host/Routine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Tindra::Klondike {
class DailyDeal;
struct SpiderDailyData;
} // namespace Tindra::Klondike

namespace Tindra::Common {

class Card;
class Communicator;
class Move;

class CardEngine : public ICardEngine,
                   public ICardBehaviour,
                   public IDeckClick,
                   public IMoveContext,
                   public Host::RoutineOwner
{
  public:
    using DeckFactory = std::function<std::unique_ptr<Deck>()>;
    using DailyDealPtr = std::shared_ptr<const Klondike::DailyDeal>;
    using WinningDataPtr = std::shared_ptr<const Klondike::SpiderDailyData>;

    // The playing scene's designer values and the scene components the engine works with. Components
    // are not owned and must outlive the engine; the dealer pile, the score and the move counter are.
    struct Scene
    {
        ICameraFit* cameraFit = nullptr;
        std::vector<int32_t> previousDealCardsOrder; // the default deal order
        ICardCreator* cardCreator = nullptr;
        DeckFactory columnTemplate;
        IDeckPositionManager* deckPositionManager = nullptr;
        std::unique_ptr<Deck> dealer; // made from a plain pile template when absent
        ITimer* timer = nullptr;
        float playStackVerticalSpace = -0.5f;
        float playMinVerticalSpace = 0.001f;
        float bottomStackOffset = 0.3f;
        DeckFactory cellTemplate;
        IWinAnimationPlayer* winAnimationManager = nullptr; // null: the cards land at once
        int foundationCellsCount = 4;
        int tableauCellsCount = 8;
        std::unique_ptr<IScoreSystem> scoreSystem;
        std::unique_ptr<IMovesCount> movesCount;
        Communicator* hub = nullptr;               // null: Communicator::Instance() at each raise
        IStatisticsRecorder* statistics = nullptr; // null: nothing recorded
        IRatingPrompt* ratingPrompt = nullptr;
        // Whether the service registry still exists (a pending win is recorded only then); null: always.
        std::function<bool()> servicesAlive;
        Host::Vec2 hintHighlightSize{1.12f, 1.52f};
        std::string hintHighlightPicture = "ui/highlight";
    };

    // Engine-wide flags under the engine's names (the same storage piles, cards and moves read).
    static inline bool& AnimationDisabled = CardEngineFlags::AnimationDisabled;
    static inline bool& IsCardAnimated = CardEngineFlags::IsCardAnimated;

    explicit CardEngine(Scene scene);
    ~CardEngine() override;
    CardEngine(const CardEngine&) = delete;
    CardEngine& operator=(const CardEngine&) = delete;

    // The host's first run of the engine component: initialises the camera fitter.
    void Start();

    // --- state and lookups ---
    GameState State() const { return _state; }
    void SetState(GameState state); // raises ChangeGameState on every write
    DealType CurrentDealType() const { return _dealType; }
    bool IsUIReady() const { return _uiReady; }

    Host::Node& EngineNode() { return _node; }
    Deck& Dealer() { return *_dealer; }
    const Deck& Dealer() const { return *_dealer; }
    const std::vector<Deck*>& TableauCells() const override { return _tableauCells; }
    const std::vector<Deck*>& FoundationCells() const { return _foundationCells; }
    const std::vector<Deck*>& AllDecks() const { return _allDecks; }
    Common::Mover& GetMover() { return *_mover; }
    const Common::Mover& GetMover() const { return *_mover; }
    IScoreSystem& ScoreSystem() { return *_scoreSystem; }
    const IScoreSystem& ScoreSystem() const { return *_scoreSystem; }
    IMovesCount& MovesCount() { return *_movesCount; }
    const IMovesCount& MovesCount() const { return *_movesCount; }
    ITimer& Timer() { return *_timer; }
    const ITimer& Timer() const { return *_timer; }
    ICardCreator& CardCreator() { return *_cardCreator; }
    ICameraFit& CameraFit() { return *_cameraFit; }
    const std::vector<int32_t>& PreviousDealCardsOrder() const { return _previousDealCardsOrder; }
    Host::Sprite& HintHighlightSprite() { return *_hintHighlight; }
    float BannerSize() const { return _bannerSize; }
    bool NeedSaveStats() const { return _needSaveStats; }
    // True while the deal routine, an orientation routine, an undo wait, the win routine or the win
    // animation runs.
    bool IsBusy() const;

    Card* GetCard(const CardModel& cardModel) override;
    Deck* GetDeck(const DeckModel& deckModel) override;
    Deck* GetEmptyFoundationDeck(int skipCount) override;
    Deck* GetLastFullFoundationDeck() override;
    int FoundationCardsCount() const;

    void Deal(DealType dealType, DailyDealPtr dailyDeal = nullptr, WinningDataPtr winningData = nullptr);
    void Win();
    void HandleWinAnimationComplete();
    void CardToStartDeck();
    bool TryPlayPrevious();
    void CreateCells(int count, const DeckFactory& deckTemplate, float spacerY, float maxCards, DeckType type,
                     std::vector<Deck*>& listToAdd);

    // --- event hub receiver ---
    void HandleTouchDown() override;
    void HandleChangeOrientation(bool isLandscape) override;
    void HandleHint() override;
    void HandleUndo() override;
    void HandleCardHighlight() override;
    void HandlePause(bool isPause) override;
    void HandlePlay(DealType dealType) override;
    void HandlePlayDailyDeal(const Klondike::DailyDeal& dailyDeal) override;
    void HandleRefreshDailyDeal() override;
    void HandlePlayWinningDeal(const Klondike::SpiderDailyData& dailyData);
    void HandleRedo() override;
    void HandleUIReady() override;
    void HandleChangeScores(int score) override;
    void HandleTimerUpdated(float valueSeconds) override;
    void HandleSetAnimation() override;
    void HandleLeftHanded() override;
    void HandleTouchTimePassed() override;
    void HandleChangeAutoHintsOn();
    void HandleChangeCardFace() override;
    void HandleChangeCardBack() override;
    void HandleCloseWinWindow() override;
    void HandleChangeBannerSize(float bannerSize) override;
    void TrySaveStatistics() override;
    DealType GetDealType() override { return _dealType; }

    // --- what a card calls ---
    Host::Node& DragContainer() override { return _dragContainer; }
    float YStartPoint() const override;
    Deck* FindClosestDeck(Card& card, Deck* deck, int indexInDeck) override;
    bool CardDrag(Card& card, Deck* targetDeck) override;

    // --- rule virtuals with their base behaviour ---
    void UpdateDragContainerPosition(Card& card, Host::Vec3 position, bool checkHighlight) override;
    Deck* OnDragEnd(Card& card) override;
    void OnClick(Card& card) override;
    void OnClickAtNotDragable(Card& card) override;
    void OnDeckClick(Deck& deck) override;
    virtual void SaveGameCardState(bool forTest);
    virtual SuitCountMode GetSuitCountMode();
    virtual void RefreshDailyDeal();
    virtual void UpdateDecks();
    virtual bool CanUndo();
    virtual void CancelHints();
    virtual void ShowHint();
    virtual bool RestoreGameCardState(bool fromTest);
    virtual bool IsLeftHandedTableau();
    virtual bool IsLeftHandedFoundation();
    void CheatWin() override;

  protected:
    virtual void DoStart();
    virtual void DoChangeOrientation(bool isLandscape);
    virtual void DoBeforeDeal(DealType dealType, const DailyDealPtr& dailyDeal);
    virtual Host::Routine DoDealRoutine(DealType dealType, DailyDealPtr dailyDeal, WinningDataPtr winningData);
    virtual bool DoCardDrag(Card& card, Deck& targetDeck);
    virtual void DoUndo(const std::shared_ptr<Move>& move);
    // `move` is null when there was nothing to redo.
    virtual void DoRedo(const std::shared_ptr<Move>& move);
    virtual void DoSetAnimation();
    virtual void DoChangeScores(int scores);
    virtual void DoTimerUpdated(float timeSeconds);
    virtual void DoTouchTimePassed();
    virtual void DoChangeAutoHintsOn();
    virtual void DoWinAnimationComplete();
    virtual Host::Routine WinRoutine();
    virtual void UpdateWinStatistics();
    // Notes the win being animated with `score` (the final score, bonus included) for the statistics.
    void NotePendingWinStatistics(int score);
    // The suit count of the game in progress, which the statistics record a result under.
    virtual SuitCountMode GameSuitCountMode() const { return SuitCountMode::FourSuit; }

    Communicator* Hub() const;
    IWinAnimationPlayer& WinAnimationManager() { return *_winAnimationManager; }
    IStatisticsRecorder& Statistics() { return *_statistics; }
    IRatingPrompt& RatingPrompt() { return *_ratingPrompt; }
    IDeckPositionManager& DeckPositionManager() { return *_deckPositionManager; }
    std::vector<int32_t>& MutablePreviousDealCardsOrder() { return _previousDealCardsOrder; }
    void SetDealType(DealType dealType) { _dealType = dealType; }

    static inline bool& _isAutocompleteRunning = CardEngineFlags::IsAutocompleteRunning;

  private:
    Host::Routine DealRoutine(DealType dealType, DailyDealPtr dailyDeal, WinningDataPtr winningData);
    Host::Routine OrientationRoutine(bool isLandscape);
    Host::Routine UndoRoutine(std::shared_ptr<Move> move);
    void GatherAllCards(bool& gatheredAny);

    Host::Node _node{"CardEngine"};
    Host::Node _dragContainer{"DragContainer"};
    Host::Node _hintHighlightNode{"HintHighlight"};
    Host::Sprite* _hintHighlight = nullptr;

    ICameraFit* _cameraFit;
    std::vector<int32_t> _previousDealCardsOrder;
    ICardCreator* _cardCreator;
    DeckFactory _columnTemplate;
    IDeckPositionManager* _deckPositionManager;
    std::unique_ptr<Deck> _dealer;
    ITimer* _timer;
    float _playStackVerticalSpace;
    float _playMinVerticalSpace;
    float _bottomStackOffset;
    DeckFactory _cellTemplate;
    IWinAnimationPlayer* _winAnimationManager;
    int _foundationCellsCount;
    int _tableauCellsCount;
    GameState _state = GameState::Default;
    DealType _dealType = DealType::Random;
    std::vector<std::unique_ptr<Deck>> _ownedDecks;
    std::vector<Deck*> _tableauCells;
    std::vector<Deck*> _foundationCells;
    std::vector<Deck*> _allDecks;
    std::unique_ptr<IScoreSystem> _scoreSystem;
    std::unique_ptr<IMovesCount> _movesCount;
    std::unique_ptr<Common::Mover> _mover;
    bool _uiReady = false;
    float _bannerSize = 0;
    int _undoCount = 0;
    bool _needSaveStats = false;
    // A window that pauses the game is open: a press on it must not start the clock again.
    bool _isPaused = false;

    Communicator* _hub;
    IStatisticsRecorder* _statistics;
    IRatingPrompt* _ratingPrompt;
    std::function<bool()> _servicesAlive;
    InstantWinAnimation _instantWinAnimation;
    NullStatisticsRecorder _nullStatistics;
    NullRatingPrompt _nullRatingPrompt;

    Host::RoutineHandle _dealRoutine;
    Host::RoutineHandle _orientationRoutine;
    Host::RoutineHandle _winRoutine;
    std::vector<Host::RoutineHandle> _undoRoutines;
};

} // namespace Tindra::Common
