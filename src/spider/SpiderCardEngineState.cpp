// The table as a GameCardsState record and back: what the saved game stores, and what a restore, a test
// or a replay puts on the table.
#include "core/Card.h"
#include "common/model/CardIndex.h"
#include "host/Log.h"
#include "spider/DealOneExtraDeck.h"
#include "spider/SpiderCardEngine.h"

namespace Tindra::Spider {

using Common::Card;
using Common::CardModel;
using Common::Deck;

namespace {

std::vector<CardModelsList> ModelsOf(const std::vector<Deck*>& piles)
{
    std::vector<CardModelsList> lists;
    lists.reserve(piles.size());
    for (const Deck* pile : piles)
        lists.emplace_back(pile->GetCardModelsList());
    return lists;
}

// Each saved card goes on top of `pile` in order; the face is the saved one unless `faceDown` forces it.
void PutCards(Common::CardEngine& engine, const CardModelsList& list, Deck& pile, std::optional<bool> faceDown)
{
    for (const CardModel& model : list.CardModelList()) {
        Card* card = engine.GetCard(model);
        card->SetDeckInLastPos(&pile);
        card->SetSide(faceDown.value_or(model.IsFaceDown()));
    }
}

} // namespace

GameCardsState SpiderCardEngine::CaptureState() const
{
    Klondike::DailyDeal dailyDeal = _dailyDeal.value_or(Klondike::DailyDeal{});
    return GameCardsState(ModelsOf(FoundationCells()), ModelsOf(TableauCells()),
                          CardModelsList(CardEngine::Dealer().GetCardModelsList()), ModelsOf(_extraDealerDecks),
                          GetMover().History().UndoStack(), Timer().ElapsedTime(), ScoreSystem().Score(),
                          MovesCount().Moves(), _suitCountMode, _unrestrictedUndo, _unrestrictedDeal, CurrentDealType(),
                          std::move(dailyDeal));
}

bool SpiderCardEngine::IsValidState(const GameCardsState& state) const
{
    if (!Common::IsDefined(state.SuitCountMode()) || !Common::IsDefined(state.DealType()))
        return false;
    if (state.FoundationModels().size() != FoundationCells().size() ||
        state.TableauModels().size() != TableauCells().size() ||
        state.ExtraDealerModels().size() != _extraDealerDecks.size())
        return false;
    // A stock pile deals one card to every column, so it holds a full row or nothing.
    for (const CardModelsList& stock : state.ExtraDealerModels())
        if (!stock.CardModelList().empty() && stock.CardModelList().size() != TableauCells().size())
            return false;

    // Every card of the deal order exactly once, whatever pile it lies in.
    const size_t cardCount = PreviousDealCardsOrder().size();
    std::vector<bool> seen(cardCount, false);
    size_t total = 0;
    const auto count = [&](const CardModelsList& list) {
        for (const CardModel& model : list.CardModelList()) {
            if (model.Id() < 0 || size_t(model.Id()) >= cardCount || seen[size_t(model.Id())])
                return false;
            seen[size_t(model.Id())] = true;
            ++total;
        }
        return true;
    };
    for (const auto* lists : {&state.FoundationModels(), &state.TableauModels(), &state.ExtraDealerModels()})
        for (const CardModelsList& list : *lists)
            if (!count(list))
                return false;
    if (!count(state.DealerModels()))
        return false;
    return total == cardCount;
}

bool SpiderCardEngine::ApplyState(const GameCardsState& state)
{
    if (!IsValidState(state)) {
        Host::Log::Warning("the saved game does not fit the table (piles, card ids or suit count); it is not restored");
        return false;
    }

    const bool animationDisabled = AnimationDisabled;
    AnimationDisabled = true;
    Deck::UpdatesDisabled = true;

    _unrestrictedDeal = state.UnrestrictedDeal();
    _unrestrictedUndo = state.UnrestrictedUndo();
    if (state.SuitCountMode() != _suitCountMode) {
        _suitCountMode = state.SuitCountMode();
        CardCreator().CreateCards(*this, Dealer(), PreviousDealCardsOrder(), _suitCountMode);
    }
    CardToStartDeck();

    for (size_t i = 0; i < state.FoundationModels().size(); ++i)
        PutCards(*this, state.FoundationModels()[i], *FoundationCells()[i], std::nullopt);
    for (size_t i = 0; i < state.TableauModels().size(); ++i)
        PutCards(*this, state.TableauModels()[i], *TableauCells()[i], std::nullopt);
    PutCards(*this, state.DealerModels(), Dealer(), true);
    for (size_t i = 0; i < state.ExtraDealerModels().size(); ++i)
        PutCards(*this, state.ExtraDealerModels()[i], *_extraDealerDecks[i], true);
    // Cards waiting in the dealer and the stock are never picked up.
    Dealer().MakeAllCardsDragable(false);
    for (Deck* stock : _extraDealerDecks)
        stock->MakeAllCardsDragable(false);

    GetMover().RestoreHistory(state.UndoHistory());

    Deck::UpdatesDisabled = false;
    UpdateDecks();
    AnimationDisabled = animationDisabled;

    Timer().SetElapsedTime(state.Time());
    Timer().Run();
    MovesCount().SetMoves(state.Moves());
    ScoreSystem().Reset();
    ScoreSystem().SetScore(state.Score());

    SetDealType(state.DealType());
    const Klondike::DailyDeal& dailyDeal = state.DailyDeal();
    if (dailyDeal.Year() != 0)
        _dailyDeal = dailyDeal;
    else
        _dailyDeal.reset();

    if (State() != Common::GameState::Win)
        CalculateDragableCards();
    return true;
}

void SpiderCardEngine::SaveGameCardState(bool forTest)
{
    _savedGame->Write(CaptureState(), forTest);
}

void SpiderCardEngine::SaveTimePlayed()
{
    // A deal in progress saves its game when it ends, and a won game has deleted its own.
    if (State() != Common::GameState::Playing)
        return;
    // The save is rewritten rather than the live table captured: a redo, or a move still landing, is not
    // saved by itself, and a relaunch brings back the table of the last save.
    std::optional<GameCardsState> saved = _savedGame->Read(false);
    const float elapsed = Timer().ElapsedTime();
    if (!saved || saved->Time() == elapsed)
        return;
    const GameCardsState& s = *saved;
    _savedGame->Write(GameCardsState(s.FoundationModels(), s.TableauModels(), s.DealerModels(), s.ExtraDealerModels(),
                                     s.UndoHistory(), elapsed, s.Score(), s.Moves(), s.SuitCountMode(),
                                     s.UnrestrictedUndo(), s.UnrestrictedDeal(), s.DealType(), s.DailyDeal()),
                      false);
}

bool SpiderCardEngine::RestoreGameCardState(bool fromTest)
{
    std::optional<GameCardsState> state = _savedGame->Read(fromTest);
    return state && ApplyState(*state);
}

} // namespace Tindra::Spider
