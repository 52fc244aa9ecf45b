// The Spider deal: gathering is the engine base's; this lays out 54 cards in ten columns and fills the five
// stock piles. Also dealing one row from the stock.
#include "settings/SpiderGameSettings.h"
#include "common/Constants.h"
#include "common/SpiderConstants.h"
#include "core/AudioPlayer.h"
#include "core/Card.h"
#include "common/model/CardIndex.h"
#include "common/model/Shuffler.h"
#include "host/Log.h"
#include "spider/DealOneExtraDeck.h"
#include "spider/SpiderCardEngine.h"

namespace Tindra::Spider {

using Common::DealType;
using Common::Deck;
using Common::GameState;
using Sounds = Common::Constants::SoundNames;

namespace {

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
            Common::Shuffler::Shuffle(order);
            SpiderGameSettings::SetPreviousCardsOrder(order);
        } else if (const auto mode = Common::SuitCountModeFromInt(_dailyDeal->SpiderData.SuitCountMode);
                   mode && Common::IsValidDealOrder(_dailyDeal->SpiderData.Hand)) {
            order = _dailyDeal->SpiderData.Hand;
            _suitCountMode = *mode;
            SpiderGameSettings::SetPreviousCardsOrder(order);
            SpiderGameSettings::SetSuitCountMode(_suitCountMode);
        } else {
            Host::Log::Warning("the daily deal's hand or suit count is not valid; the previous order is dealt");
        }
        break;
    case DealType::Random:
        Common::Shuffler::Shuffle(order);
        SpiderGameSettings::SetPreviousCardsOrder(order);
        break;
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
