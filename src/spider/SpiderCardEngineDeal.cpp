// The Spider deal: gathering is the engine base's; this lays out 54 cards in ten columns and fills the five
// stock piles. Also dealing one row from the stock.
#include "spider/SpiderCardEngine.h"

#include "common/Constants.h"
#include "common/SpiderConstants.h"
#include "common/model/CardIndex.h"
#include "common/model/Shuffler.h"
#include "core/AudioPlayer.h"
#include "core/Card.h"
#include "events/Communicator.h"
#include "host/Log.h"
#include "settings/SolverSettings.h"
#include "settings/SpiderGameSettings.h"
#include "solver/SpiderSolver.h"
#include "spider/DealOneExtraDeck.h"
#include "spider/HintType.h"
#include "spider/SolverBridge.h"

#include <algorithm>
#include <chrono>

namespace Tindra::Spider {

using Common::DealType;
using Common::Deck;
using Common::GameState;
using Sounds = Common::Constants::SoundNames;

namespace {

// Real seconds one shuffle may take the solver under the winnable-deals setting.
constexpr double WinnableDealTrySeconds = 2.0;

// Cards per column after the deal: the first four columns get one more, 6 × 4 + 5 × 6 = 54.
int DealTarget(int columnIndex)
{
    return columnIndex < 4 ? 6 : 5;
}

void PlaySound(const char* name)
{
    Common::AudioPlayer::Instance().PlaySound(name);
}

} // namespace

void SpiderCardEngine::DoBeforeDeal(DealType, const DailyDealPtr&)
{
    // Asking for a new deal while a game is in play abandons it.
    if (State() != GameState::Playing)
        return;
    // The abandoned game's save goes with it, before the loss is counted: an app killed during the new deal
    // must not bring back a game already counted as lost (and let it be lost, or won, a second time).
    _savedGame->Delete();
    Statistics().SetSuitMode(_suitCountMode);
    Statistics().UpdateLose();
    SendGameEvent(Common::Constants::Analytics::Names::GameLoss);
}

bool SpiderCardEngine::PlayDealCode(const DealCode& code)
{
    const GameState state = State();
    if (state == GameState::Dealing || state == GameState::PlayWinAnimation || state == GameState::Win ||
        state == GameState::WaitWinAnimation)
        return false; // the states in which no deal starts
    SpiderGameSettings::SetSuitCountMode(code.suits);
    _requestedDealCode = code;
    Deal(DealType::Random, nullptr, nullptr);
    return true;
}

Host::Routine SpiderCardEngine::FindWinnableSeed(Common::SuitCountMode mode, DealCode& code)
{
    // A stopped routine must not leave a search that would answer into its frame.
    struct CancelOnExit
    {
        Solver::SolverWorker& worker;
        ~CancelOnExit() { worker.Cancel(); }
    } cancelOnExit{_dealSolver};

    const auto start = std::chrono::steady_clock::now();
    const bool unrestrictedDeal = SpiderGameSettings::UnrestrictedDealOn();
    uint64_t nodes = 0;
    for (;;) {
        const double left =
            _winnableDealSeconds - std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (left <= 0 || nodes >= _winnableDealNodes)
            break;
        const SolverTable table = SolverTableOfDeal(DealOrderFromSeed(code.seed), mode, unrestrictedDeal);
        Solver::SolveBudget budget;
        // A deal the solver cannot settle quickly is set aside for the next shuffle: most deals are
        // proved within a second, so several short tries find one far sooner than one long try.
        budget.maxSeconds = std::min(left, WinnableDealTrySeconds);
        budget.maxNodes = _winnableDealNodes - nodes;
        std::optional<Solver::SolveResult> answer;
        _dealSolver.Start(Solver::Position(table.snapshot), budget,
                          [&answer](const Solver::SolveResult& result) { answer = result; });
        co_await Host::WaitWhile([this] { return _dealSolver.IsBusy(); });
        if (!answer)
            break;
        nodes += answer->nodes;
        if (answer->verdict == Solver::Verdict::Winnable) {
            _lastWinnableDeal = WinnableDeal::Proved;
            co_return;
        }
        code.seed = Common::Shuffler::NextSeed();
    }
    _lastWinnableDeal = WinnableDeal::FellBack;
    Host::Log::Info("No deal was proved winnable in time; an ordinary deal is dealt");
}

Host::Routine SpiderCardEngine::DoDealRoutine(DealType dealType, DailyDealPtr dailyDeal, WinningDataPtr)
{
    TakeStoredDealOrder();
    std::vector<int32_t>& order = MutablePreviousDealCardsOrder();

    // A daily deal without its record (a bare Play of the kind) deals the day being played again; with no
    // day played yet there is no day to deal, and a fresh shuffle saved as a daily game would name no day
    // and never be restored: it is dealt, and saved, as the random game it is.
    if (dealType == DealType::DailyDeal && !dailyDeal && !_dailyDeal) {
        Host::Log::Warning("a daily deal was asked for without a day; a random game is dealt");
        dealType = DealType::Random;
        SetDealType(DealType::Random);
    }

    switch (dealType) {
    case DealType::DailyDeal:
        if (dailyDeal)
            _dailyDeal = *dailyDeal;
        if (_shuffleDailyDeal) {
            // The designer switch for trying deals: the day's hand is replaced by a fresh shuffle.
            _shuffleDailyDeal = false;
            _dealCode.reset();
            SolverSettings::SetDealCode("");
            Common::Shuffler::Shuffle(order);
            SpiderGameSettings::SetPreviousCardsOrder(order);
        } else if (const auto mode = Common::SuitCountModeFromInt(_dailyDeal->SpiderData.SuitCountMode);
                   mode && Common::IsValidDealOrder(_dailyDeal->SpiderData.Hand)) {
            order = _dailyDeal->SpiderData.Hand;
            _suitCountMode = *mode;
            _dealCode.reset();
            SolverSettings::SetDealCode("");
            SpiderGameSettings::SetPreviousCardsOrder(order);
            SpiderGameSettings::SetSuitCountMode(_suitCountMode);
        } else {
            Host::Log::Warning("the daily deal's hand or suit count is not valid; the previous order is dealt");
        }
        break;
    case DealType::Random: {
        // Every random deal is the shuffle of one seed, so that its code names it.
        DealCode code{SpiderGameSettings::SuitCountMode(), Common::Shuffler::NextSeed()};
        _lastWinnableDeal.reset();
        if (_requestedDealCode) {
            code = *_requestedDealCode;
            _requestedDealCode.reset();
        } else if (SolverSettings::WinnableDealsOn(code.suits)) {
            co_await FindWinnableSeed(code.suits, code);
        }
        order = DealOrderFromSeed(code.seed);
        _dealCode = code;
        SolverSettings::SetDealCode(FormatDealCode(code));
        SpiderGameSettings::SetPreviousCardsOrder(order);
        break;
    }
    case DealType::Restart:
    case DealType::Winning:
        break;
    }
    // The saved game names cards by their place in this order, and a restore makes the card objects from
    // the stored one: a deal of the engine's own order (a restart or a winning deal on a folder that has
    // none stored, or a daily hand refused above) stores it too, or its game could never come back.
    if (SpiderGameSettings::PreviousCardsOrder() != order)
        SpiderGameSettings::SetPreviousCardsOrder(order);

    // A restart keeps the card objects the engine gathered; every other deal makes them anew.
    if (dealType != DealType::Restart) {
        const Common::SuitCountMode stored = SpiderGameSettings::SuitCountMode();
        if (_suitCountMode != stored)
            _suitCountMode = stored;
        CardCreator().CreateCards(*this, Dealer(), order, _suitCountMode);
        Dealer().MakeAllCardsDragable(false);
    }

    co_await Host::WaitSeconds(0.25f);
    Dealer().OrderWithIndexes(order, _suitCountMode);
    co_await Host::WaitSeconds(0.25f);

    IsCardAnimated = true;
    _unrestrictedUndo = SpiderGameSettings::UnrestrictedUndoOn();
    _unrestrictedDeal = SpiderGameSettings::UnrestrictedDealOn();
    if (dealType == DealType::Random) {
        SendGameEvent(Common::Constants::Analytics::Names::RandomGameStart);
        RatingPrompt().ReportCoreAction("start_new_game");
    } else if (dealType == DealType::Restart) {
        SendGameEvent(Common::Constants::Analytics::Names::GameReplay);
        RatingPrompt().ReportCoreAction("restart_game");
    }
    ScoreSystem().Reset();

    // The tableau, pass by pass: each pass gives one card to every column still short of its target.
    const std::vector<Deck*>& columns = TableauCells();
    for (bool dealt = true; dealt;) {
        dealt = false;
        for (int i = 0; i < int(columns.size()); ++i) {
            Deck& column = *columns[size_t(i)];
            if (column.CardsCount() >= DealTarget(i) || !Dealer().HasCards())
                continue;
            Dealer().Draw(column, 1);
            Dealer().UpdateCards(false);
            if (i == 0 || i == 4 || i == 8)
                PlaySound(Sounds::DealCard);
            dealt = true;
            co_await Host::WaitSeconds(SpiderConstants::Animations::DelayBetweenCards);
        }
    }

    co_await Host::WaitSeconds(0.5f);
    PlaySound(Sounds::CardOpen);
    CalculateDragableCards();
    co_await Host::WaitSeconds(0.25f);

    // The stock, last pile first: pile 0 is filled last, so it holds the first entries of the order and is
    // the first to be dealt from.
    for (auto it = _extraDealerDecks.rbegin(); it != _extraDealerDecks.rend(); ++it) {
        PlaySound(Sounds::FillDeck);
        for (size_t k = 0; k < columns.size() && Dealer().HasCards(); ++k) {
            Dealer().Draw(**it, 1);
            Dealer().UpdateCards(false);
            co_await Host::WaitSeconds(SpiderConstants::Animations::DelayBetweenCards);
        }
        co_await Host::WaitSeconds(SpiderConstants::Animations::DelayBetweenCards);
    }

    SaveGameCardState(false);
    IsCardAnimated = false;
    StartAutoHints();
    // The player asked for a winnable deal and has an ordinary one: said in the hint line, once the table
    // is ready.
    if (dealType == DealType::Random && _lastWinnableDeal == WinnableDeal::FellBack)
        if (Common::Communicator* hub = Hub())
            hub->ShowHintText({HintType::WinnableDealNotFound, int32_t(0), int32_t(0)});
}

bool SpiderCardEngine::CanUnrestrictedDeal() const
{
    // More than 90 cards home means seven runs are done: the last one may always be dealt for.
    if (_unrestrictedDeal || FoundationCardsCount() > 90)
        return true;
    for (const Deck* column : TableauCells())
        if (!column->HasCards())
            return false;
    return true;
}

void SpiderCardEngine::OnDealOneExtraDealerClick()
{
    if (!CanUnrestrictedDeal()) {
        _hints->ShowCantUnrestrictedDealHint();
        return;
    }
    DealOneExtraDeck* pile = nullptr;
    for (DealOneExtraDeck* stock : _stockPiles)
        if (stock->HasCards()) {
            pile = stock;
            break;
        }
    if (!pile)
        return;

    PlaySound(Sounds::DealDeck);
    DoMove(Common::Mover::DrawSpiderDealOne(*pile), true);
    if (!_unrestrictedUndo)
        GetMover().ClearHistory();
}

} // namespace Tindra::Spider
