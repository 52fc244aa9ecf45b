/*
 * Builds the Spider table on top of the card engine and keeps it in step with the settings. The
 * constructor fills gaps in the scene with plain piles and do-nothing services; DoStart then takes
 * up the stored deal and creates the stock piles, which the orientation code, the deck lookup and
 * the hint finder rely on. Hint requests pass straight to the finder, and a refreshed daily deal
 * goes back through the ordinary deal path. The suit count held here is also what analytics events
 * report.
 */
#include "spider/SpiderCardEngine.h"
#include "host/Dispatcher.h"
#include "settings/SolverSettings.h"

#include "events/Communicator.h"
#include "settings/SpiderGameSettings.h"
#include "common/Constants.h"
#include "common/SpiderConstants.h"
#include "core/Card.h"
#include "common/model/CardIndex.h"
#include "host/Log.h"
#include "spider/DealOneExtraDeck.h"
#include "spider/SpiderFoundationDeck.h"

#include <cmath>

namespace Tindra::Spider {

using Common::Card;
using Common::Deck;
using Common::DeckType;

// --- set-up ----------------------------------------------------------------------------------------------

Common::CardEngine::Scene SpiderCardEngine::SpiderBaseScene()
{
    Common::CardEngine::Scene scene;
    scene.tableauCellsCount = 10;
    scene.foundationCellsCount = 8;
    return scene;
}

namespace {

// Works on its own copy and fills only the empty templates. It is a free function because it runs
// before the engine base is constructed.
Common::CardEngine::Scene WithPlainTemplates(Common::CardEngine::Scene scene)
{
    if (!scene.columnTemplate)
        scene.columnTemplate = [] { return std::make_unique<Deck>(Common::DeckTemplate{"Tableau", {}, "pile/empty"}); };
    if (!scene.cellTemplate)
        scene.cellTemplate = [] {
            return std::make_unique<SpiderFoundationDeck>(Common::DeckTemplate{"Foundation", {}, "pile/foundation"});
        };
    return scene;
}

} // namespace

// Each move takes a different member of the scene, so the body can still read the pictures and
// sizes. A null service is replaced by the engine's own do-nothing object, which lets the other
// methods call services without a null check. The solver's callbacks are posted to the main
// thread, where the deal routine waits for the answer.
SpiderCardEngine::SpiderCardEngine(Scene scene)
    : CardEngine(WithPlainTemplates(std::move(scene.base))), _extraDealerCount(scene.extraDealerCount),
      _extraDealerTemplate(std::move(scene.extraDealerTemplate)),
      _foundationSpiderLandscapeScale(scene.foundationSpiderLandscapeScale),
      _foundationSpiderPortraitScale(scene.foundationSpiderPortraitScale), _shuffleDailyDeal(scene.shuffleDailyDeal),
      _winnableDealSeconds(scene.winnableDealSeconds), _winnableDealNodes(scene.winnableDealNodes),
      _dealSolver([](std::function<void()> work) { Host::MainThreadDispatcher::Post(std::move(work)); }),
      _hintFinderFactory(std::move(scene.hintFinderFactory)),
      _savedGame(scene.savedGame ? scene.savedGame : &_nullSavedGame),
      _analytics(scene.analytics ? scene.analytics : &_nullAnalytics),
      _dailyDeals(scene.dailyDeals ? scene.dailyDeals : &_nullDailyDeals)
{
    if (!_extraDealerTemplate)
        _extraDealerTemplate = [] {
        {
            // With five piles the last one, index 4, starts at -4000, so the frame's -5000 is
            // still below it; a sixth pile would start level with the frame.
            Common::DeckTemplate stock{"ExtraDeal", {}, "pile/stock"};
            // Stock pile k draws its cards from -1000 × k: its frame must lie below the last pile's cards.
            stock.FrameSortingOrder = -5000;
            return std::make_unique<DealOneExtraDeck>(stock);
        }
        };

    _foundationPlaceHolder.SetParent(&CardEngine::EngineNode(), false);
    Host::Sprite& backdrop = _foundationPlaceHolder.AddSprite();
    backdrop.PictureId = scene.foundationPlaceHolderPicture;
    backdrop.Size = scene.foundationPlaceHolderSize;
    backdrop.DrawMode = Host::SpriteDrawMode::Sliced;
    backdrop.SortingOrder = -100; // behind the foundation cells and their cards
    // The emblem is a child of the backdrop, so it follows when DoChangeOrientation places the
    // backdrop, and -99 draws it just in front of -100.
    _foundationSpider.SetParent(&_foundationPlaceHolder, false);
    Host::Sprite& emblem = _foundationSpider.AddSprite();
    emblem.PictureId = scene.foundationSpiderPicture;
    emblem.Size = scene.foundationSpiderSize;
    emblem.SortingOrder = -99;

    // Keeps _hints non-null from the start; DoStart replaces it only if the factory returns a
    // finder.
    _hints = std::make_unique<NullHintFinder>();
    DoSetAnimation();
}

SpiderCardEngine::~SpiderCardEngine()
{
    // Recorded here while the Spider parts (the game's suit count) still exist.
    TrySaveStatistics();
    // Must happen before the members go: stopping a deal that is looking for a winnable seed
    // cancels the search through _dealSolver.
    StopAllRoutines();
}

void SpiderCardEngine::DoStart()
{
    // Comes first because the deal code below is checked against the order this loads.
    TakeStoredDealOrder();
    // The code belongs to the stored order: both are written when a deal begins. A code that does not
    // deal that order (the order was written by someone else since) names some other deal and is dropped.
    _dealCode = ParseDealCode(SolverSettings::DealCode()).code;
    if (_dealCode && DealOrderFromSeed(_dealCode->seed) != PreviousDealCardsOrder())
        _dealCode.reset();

    CreateCells(
        _extraDealerCount,
        [this]() -> std::unique_ptr<Deck> {
            // The plain pointer is kept before ownership passes to CreateCells, so _stockPiles
            // lists the same piles as _extraDealerDecks without owning them.
            std::unique_ptr<DealOneExtraDeck> pile = _extraDealerTemplate();
            _stockPiles.push_back(pile.get());
            return pile;
        },
        0, 15, DeckType::ExtraDeal, _extraDealerDecks);
    for (DealOneExtraDeck* pile : _stockPiles)
        pile->SetTableauCells(TableauCells());

    // DoChangeOrientation overwrites the sprite's size, so the one-cell size is kept here; working
    // from the current size would widen the backdrop at every turn.
    _foundationPlaceHolderStartSize = _foundationPlaceHolder.GetSprite()->Size;

    // Called only now, so that the factory sees an engine whose stock piles already exist.
    if (_hintFinderFactory)
        if (std::unique_ptr<IHintFinder> hints = _hintFinderFactory(*this))
            _hints = std::move(hints);

    Dealer().SetType(DeckType::Dealer);
    Dealer().SetDeckClick(this);
}

void SpiderCardEngine::TakeStoredDealOrder()
{
    // Also run at the start of every deal. With nothing stored, or an order that is not valid, the
    // engine keeps the order it has.
    std::optional<std::vector<int32_t>> stored = SpiderGameSettings::PreviousCardsOrder();
    if (!stored)
        return;
    if (!Common::IsValidDealOrder(*stored)) {
        Host::Log::Warning("SpiderPreviousCardsOrder is not a deal order of 104 cards; the current order is kept");
        return;
    }
    MutablePreviousDealCardsOrder() = std::move(*stored);
}

// --- orientation -------------------------------------------------------------------------------------------

void SpiderCardEngine::DoChangeOrientation(bool isLandscape)
{
    Common::IDeckPositionManager& placer = DeckPositionManager();
    const bool leftHanded = SpiderGameSettings::IsLeftHanded();
    const float yStart = YStartPoint();

    placer.SetSingleDeckPosition(DeckType::Dealer, Dealer(), 0, isLandscape, false);
    placer.SetDecksPositions(DeckType::ExtraDeal, _extraDealerDecks, yStart, isLandscape, leftHanded, false);

    // The backdrop spans the row of foundation cells, centred on its middle.
    const Host::Vec3 first = placer.GetPosition(DeckType::Foundation, yStart, isLandscape, leftHanded);
    const Host::Vec2 spacing = placer.GetOffset(DeckType::Foundation, isLandscape, leftHanded);
    // Eight cells have seven gaps, so the middle lies 3.5 spacings from the first cell. With no
    // cells the count is -1 and the backdrop is left as it is.
    const float gaps = float(FoundationCells().size()) - 1.f;
    if (gaps >= 0) {
        _foundationPlaceHolder.SetLocalPosition(
            {first.x + spacing.x * gaps * 0.5f, first.y + spacing.y * gaps * 0.5f, 0});
        _foundationPlaceHolder.GetSprite()->Size =
            FoundationBackdropSize(_foundationPlaceHolderStartSize, spacing, FoundationCells().size());
    }

    const float scale = isLandscape ? _foundationSpiderLandscapeScale : _foundationSpiderPortraitScale;
    _foundationSpider.SetLocalScale({scale, scale, 1});
}

Host::Vec2 SpiderCardEngine::FoundationBackdropSize(Host::Vec2 cellSize, Host::Vec2 spacing, size_t cells)
{
    // The x step may be negative, so its size is used, while a negative y step adds height. A 1.3
    // by 1.7 cell, spacing (-1.5, 0) and eight cells give 1.5 × 7 + 1.3 = 11.8 by 1.7. At least
    // one cell is expected.
    const float gaps = float(cells) - 1.f;
    return {std::fabs(spacing.x) * gaps + cellSize.x, cellSize.y - spacing.y * gaps};
}

bool SpiderCardEngine::IsLeftHandedTableau()
{
    return SpiderGameSettings::IsLeftHanded();
}

bool SpiderCardEngine::IsLeftHandedFoundation()
{
    return SpiderGameSettings::IsLeftHanded();
}

// --- lookups and settings ------------------------------------------------------------------------------------

Deck* SpiderCardEngine::GetDeck(const Common::DeckModel& deckModel)
{
    // An index outside the list gives null, as does an unknown deck type below, so callers must
    // check the result. The dealer ignores the index.
    const auto at = [&](const std::vector<Deck*>& list) -> Deck* {
        const int index = deckModel.Index();
        return index >= 0 && index < int(list.size()) ? list[size_t(index)] : nullptr;
    };
    switch (deckModel.Type()) {
    case DeckType::Dealer:
        return &Dealer();
    case DeckType::Foundation:
        return at(FoundationCells());
    case DeckType::Tableau:
        return at(TableauCells());
    case DeckType::ExtraDeal:
        return at(_extraDealerDecks);
    default:
        return nullptr;
    }
}

Common::SuitCountMode SpiderCardEngine::GetSuitCountMode()
{
    // Not a plain getter: it reloads the field that SuitMode and SendGameEvent read without
    // looking at the setting.
    _suitCountMode = SpiderGameSettings::SuitCountMode();
    return _suitCountMode;
}

void SpiderCardEngine::DoSetAnimation()
{
    AnimationDisabled = SpiderGameSettings::IsAnimationDisabled();
}

void SpiderCardEngine::UpdateDecks()
{
    for (Deck* column : TableauCells())
        column->UpdateCards(false);
    for (Deck* cell : FoundationCells())
        cell->UpdateCards(false);
    Dealer().UpdateCards(false);
    for (Deck* pile : _extraDealerDecks)
        pile->UpdateCards(false);
}

// --- hints ---------------------------------------------------------------------------------------------------

void SpiderCardEngine::ShowHint()
{
    _hints->ShowHint();
}

void SpiderCardEngine::CancelHints()
{
    _hints->CancelHints();
}

void SpiderCardEngine::DoTouchTimePassed()
{
    _hints->CancelHints();
    _hints->AutoHint();
}

void SpiderCardEngine::DoChangeAutoHintsOn()
{
    StartAutoHints();
}

void SpiderCardEngine::StartAutoHints()
{
    // Runs after each completed deal and when the auto-hint setting changes, so the else branch
    // must stop a check that is already running.
    Common::Communicator* hub = Hub();
    if (!hub)
        return;
    if (SpiderGameSettings::AutoHintOn())
        hub->StartCheckTouchTime(SpiderConstants::Animations::HintAutoShow);
    else
        hub->StopCheckTouchTime();
}

// --- daily deal refresh --------------------------------------------------------------------------------------

void SpiderCardEngine::RefreshDailyDeal()
{
    if (!_dailyDeal)
        return;
    std::optional<Klondike::SpiderDailyData> fresh = _dailyDeals->RefreshDailyDeal(*_dailyDeal);
    if (!fresh)
        return;
    // Only the Spider data is replaced; the rest of the day's record is kept. _dailyDeal itself
    // changes when the deal routine takes this copy.
    Klondike::DailyDeal record = *_dailyDeal;
    record.SpiderData = std::move(*fresh);
    Deal(Common::DealType::DailyDeal, std::make_shared<const Klondike::DailyDeal>(std::move(record)));
}

// --- analytics -----------------------------------------------------------------------------------------------

void SpiderCardEngine::SendGameEvent(const char* name, std::optional<float> valueToSum, const char* dateText)
{
    using Analytics = Common::Constants::Analytics;
    // Takes the suit count as it stands at the call, so the deal routine sets the field before it
    // sends its start event.
    std::map<std::string, std::string> parameters{
        {Analytics::Parameters::SuitsCount, std::string(Common::NameOf(_suitCountMode))}};
    if (dateText)
        parameters.emplace(Analytics::Parameters::Date, dateText);
    _analytics->LogEvent(Analytics::Category::Game, name, parameters, valueToSum);
}

} // namespace Tindra::Spider
