#pragma once
// SpiderCardEngine: the rules of Spider patience on top of the card engine. 104 cards in ten columns and
// five stock piles, one, two or four suits; it decides which cards may be dragged, where a tapped card
// goes, whether a drop is legal, when the stock may be dealt, how points are won and lost, when the game is
// won and when it is saved. It owns the hint finder and serves it through IHints.
//
// Sections:
//   SpiderCardEngine.cpp       set-up, orientation, lookups, settings, hints, daily deal refresh
//   SpiderCardEngineDeal.cpp   the deal routine and dealing from the stock
//   SpiderCardEngineRules.cpp  movable runs, taps, drops, moves, scoring, undo and redo, the win
//   SpiderCardEngineState.cpp  the table as a GameCardsState record and back (saved game, replays)
#include "core/CardEngine.h"
#include "common/model/DailyDeal.h"
#include "solver/SolverWorker.h"
#include "spider/DealCode.h"
#include "spider/GameCardsState.h"
#include "spider/IHints.h"
#include "spider/SpiderServices.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Tindra::Spider {

class DealOneExtraDeck;

class SpiderCardEngine final : public Common::CardEngine, public IHints
{
  public:
    using StockFactory = std::function<std::unique_ptr<DealOneExtraDeck>()>;
    using HintFinderFactory = std::function<std::unique_ptr<IHintFinder>(IHints& engine)>;

    // The Spider scene: the engine base's scene (with ten columns and eight foundation cells) and the
    // Spider piles, backdrop and services. Templates left empty make plain piles of the right kind.
    struct Scene
    {
        Common::CardEngine::Scene base = SpiderBaseScene();
        int extraDealerCount = 5;
        StockFactory extraDealerTemplate;
        std::string foundationPlaceHolderPicture = "pile/foundation_backdrop";
        Host::Vec2 foundationPlaceHolderSize{1.3f, 1.7f}; // the backdrop's designer size for one cell
        std::string foundationSpiderPicture = "ui/spider_emblem";
        Host::Vec2 foundationSpiderSize{1.2f, 1.2f};
        float foundationSpiderLandscapeScale = 0.6f;
        float foundationSpiderPortraitScale = 0.8f;
        bool shuffleDailyDeal = false;
        HintFinderFactory hintFinderFactory;  // empty: no hints
        ISavedGameStore* savedGame = nullptr; // null: nothing is saved
        IGameAnalytics* analytics = nullptr;  // null: nothing is logged
        IDailyDealResults* dailyDeals = nullptr;
        // How long a random deal under the winnable-deals setting may look for a deal the solver proves
        // winnable (real seconds, and positions searched in all) before an ordinary deal is dealt.
        float winnableDealSeconds = 10.f;
        uint64_t winnableDealNodes = 40'000'000;
    };
    static Common::CardEngine::Scene SpiderBaseScene();
    // The backdrop's size over a row of foundation cells: one cell's size, one spacing wider per cell.
    static Host::Vec2 FoundationBackdropSize(Host::Vec2 cellSize, Host::Vec2 spacing, size_t cells);

    explicit SpiderCardEngine(Scene scene);
    ~SpiderCardEngine() override;

    // --- Spider rules, public for the hint finder, the saved game and the tools ---
    bool CanUnrestrictedDeal() const;
    void OnDealOneExtraDealerClick();
    // An empty column takes any card; otherwise its top card must be one rank above, and of the same
    // suit when checkSuit is set. Only the lowest card of a moved run matters.
    bool CheckCanAddCard(const Common::Deck& column, const Common::Card& card, bool checkSuit) const;
    // Turns every column's top card up and marks each column's movable run: the longest same-suit
    // sequence descending by one that ends at the top card. Everything face up below it is dimmed.
    void CalculateDragableCards();
    std::shared_ptr<Common::Move> GetStackForMove(Common::Card& card, Common::Deck& target);
    Common::Deck* FindNearestTableau(const Common::Card& card, bool checkSuit) const;
    Common::Deck* FindNearestEmptyTableau(const Common::Card& card) const;

    Common::SuitCountMode SuitMode() const { return _suitCountMode; }
    bool UnrestrictedUndo() const { return _unrestrictedUndo; }
    bool UnrestrictedDeal() const { return _unrestrictedDeal; }
    const std::optional<Klondike::DailyDeal>& CurrentDailyDeal() const { return _dailyDeal; }
    const std::optional<Klondike::WinLevelResults>& OldDailyDealResults() const { return _oldDailyDealResults; }
    const std::vector<DealOneExtraDeck*>& StockPiles() const { return _stockPiles; }
    Host::Node& FoundationPlaceHolder() { return _foundationPlaceHolder; }
    Host::Node& FoundationSpider() { return _foundationSpider; }
    // --- deal codes and winnable deals ---
    // The code of the deal in play; none for a daily deal (and for a game from before deal codes).
    const std::optional<DealCode>& CurrentDealCode() const { return _dealCode; }
    // Deals the game the code names: a random deal of its seed in its suit count, which becomes the
    // suit-count setting (as a daily deal's does). False, with nothing changed, in a state that takes
    // no deal (dealing, or a win until its window closes).
    bool PlayDealCode(const DealCode& code);
    // How the winnable-deals setting chose the last random deal: none when it was off (or the deal came
    // from a code).
    enum class WinnableDeal
    {
        Proved,  // the solver proved the deal winnable
        FellBack // none was proved in time: an ordinary deal
    };
    const std::optional<WinnableDeal>& LastWinnableDeal() const { return _lastWinnableDeal; }
    // True while a random deal still looks for a winnable deal.
    bool IsLookingForWinnableDeal() const { return _dealSolver.IsBusy(); }

    // True while an after-move or redo routine still has to score, recalculate or save.
    bool HasPendingMoveWork() const;

    // The live table as a record (what the saved game stores), and the table rebuilt from one. A record
    // whose piles, ids or suit count do not fit this table is refused (false) before anything changes.
    GameCardsState CaptureState() const;
    bool ApplyState(const GameCardsState& state);
    // The exit path and going to the background: the saved game of the game in play takes the time played
    // so far. Only the time changes; the position stays the one saved at the last deal, move or undo.
    void SaveTimePlayed();

    // --- IHints ---
    Common::Mover& Mover() override { return GetMover(); }
    const std::vector<Common::Deck*>& TableauCells() const override { return CardEngine::TableauCells(); }
    Host::Sprite& HintHighlight() override { return HintHighlightSprite(); }
    const std::vector<Common::Deck*>& ExtraDeals() const override { return _extraDealerDecks; }
    Common::Deck& Dealer() override { return CardEngine::Dealer(); }
    Common::Deck* GetDeck(const Common::DeckModel& deckModel) override;
    Host::Node& EngineNode() override { return CardEngine::EngineNode(); }
    Host::RoutineOwner& RoutineHost() override { return *this; }

    // --- engine virtuals ---
    void OnClick(Common::Card& card) override;
    void OnClickAtNotDragable(Common::Card& card) override;
    void OnDeckClick(Common::Deck& deck) override;
    void SaveGameCardState(bool forTest) override;
    bool RestoreGameCardState(bool fromTest) override;
    Common::SuitCountMode GetSuitCountMode() override;
    void RefreshDailyDeal() override;
    void UpdateDecks() override;
    void CancelHints() override;
    void ShowHint() override;
    bool IsLeftHandedTableau() override;
    bool IsLeftHandedFoundation() override;
    void CheatWin() override;

  protected:
    void DoStart() override;
    void DoChangeOrientation(bool isLandscape) override;
    void DoBeforeDeal(Common::DealType dealType, const DailyDealPtr& dailyDeal) override;
    Host::Routine DoDealRoutine(Common::DealType dealType, DailyDealPtr dailyDeal, WinningDataPtr winningData) override;
    bool DoCardDrag(Common::Card& card, Common::Deck& targetDeck) override;
    void DoUndo(const std::shared_ptr<Common::Move>& move) override;
    void DoRedo(const std::shared_ptr<Common::Move>& move) override;
    void DoSetAnimation() override;
    void DoTouchTimePassed() override;
    void DoChangeAutoHintsOn() override;
    void DoWinAnimationComplete() override;
    Host::Routine WinRoutine() override;
    Common::SuitCountMode GameSuitCountMode() const override { return _suitCountMode; }

  private:
    void DoMove(std::shared_ptr<Common::Move> move, bool countMoves);
    Host::Routine AfterMoveRoutine(std::shared_ptr<Common::Move> move);
    Host::Routine RedoRoutine();
    void CalcScore(const Common::Move& move);
    void CalcUndoScore(const Common::Move& move);
    void CheckWin();
    void StartAutoHints();
    void SendGameEvent(const char* name, std::optional<float> valueToSum = std::nullopt,
                       const char* dateText = nullptr);
    void TakeStoredDealOrder();
    Host::Routine FindWinnableSeed(Common::SuitCountMode mode, DealCode& code);
    bool IsValidState(const GameCardsState& state) const;
    void TrackRoutine(Host::RoutineHandle handle);

    int _extraDealerCount;
    StockFactory _extraDealerTemplate;
    std::vector<Common::Deck*> _extraDealerDecks;
    std::vector<DealOneExtraDeck*> _stockPiles; // the same piles, as stock piles
    Host::Node _foundationPlaceHolder{"FoundationPlaceHolder"};
    Host::Vec2 _foundationPlaceHolderStartSize{};
    Host::Node _foundationSpider{"FoundationSpider"};
    float _foundationSpiderLandscapeScale;
    float _foundationSpiderPortraitScale;
    bool _unrestrictedUndo = true;
    bool _unrestrictedDeal = true;
    std::unique_ptr<IHintFinder> _hints;
    Common::SuitCountMode _suitCountMode = Common::SuitCountMode::OneSuit;
    std::optional<Klondike::DailyDeal> _dailyDeal;
    std::optional<Klondike::WinLevelResults> _oldDailyDealResults;
    bool _shuffleDailyDeal;
    float _winnableDealSeconds;
    uint64_t _winnableDealNodes;
    std::optional<DealCode> _dealCode;
    std::optional<DealCode> _requestedDealCode;
    std::optional<WinnableDeal> _lastWinnableDeal;
    Solver::SolverWorker _dealSolver;

    HintFinderFactory _hintFinderFactory;
    ISavedGameStore* _savedGame;
    IGameAnalytics* _analytics;
    IDailyDealResults* _dailyDeals;
    NullSavedGameStore _nullSavedGame;
    NullGameAnalytics _nullAnalytics;
    NullDailyDealResults _nullDailyDeals;
    std::vector<Host::RoutineHandle> _moveRoutines;
};

} // namespace Tindra::Spider
