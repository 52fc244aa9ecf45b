/*
 * Builds a Spider table from its design files and owns the parts the engine works with. LoadDesign
 * reads the files, the constructor makes the parts, MakeEngineScene gathers them with the outside
 * links and pile templates into a scene, and StartEngine turns a scene into a running engine. The
 * scene holds plain pointers to many of these parts, so they must exist before the engine and go
 * after it. Saves pass through an observer, which forwards them to the linked store and then tells
 * the solver's assistant.
 */
#include "spider/SpiderTable.h"

#include "spider/SolverAssistant.h"

#include "core/AudioPlayer.h"
#include "core/Deck.h"
#include "effects/WinAnimationFigures.h"
#include "effects/WinAnimationsManager.h"
#include "input/BackgroundBehaviour.h"
#include "input/CameraFit.h"
#include "input/CardCreator.h"
#include "input/DeckPositionManager.h"
#include "input/TouchInput.h"
#include "scoring/MovesCount.h"
#include "scoring/ScoreSystem.h"
#include "scoring/Timer.h"
#include "spider/DealOneExtraDeck.h"
#include "spider/Hints.h"
#include "spider/SpiderFoundationDeck.h"

namespace Tindra::Spider {

// Answers none when the layout or the effects cannot be used, with the reason in error if the
// caller gave one. The win animations file is not opened here; only its path is kept, and the
// constructor reads it.
std::optional<SpiderTable::Design> SpiderTable::LoadDesign(const std::filesystem::path& assetsFolder,
                                                           std::string* error)
{
    const std::filesystem::path layoutFile = assetsFolder / "designer" / "layout.json";
    std::optional<Common::TableLayoutDesign> table = Common::LoadTableLayoutDesign(layoutFile);
    if (!table) {
        if (error)
            *error = "designer/layout.json cannot be used";
        return std::nullopt;
    }
    // Kept locally because the caller may pass no error string; the loader's reason is added to
    // the message only when there is one to fill.
    std::string problem;
    std::optional<Common::EffectsDesign> effects =
        Common::LoadEffectsDesign(assetsFolder / "designer" / "effects.json", &problem);
    if (!effects) {
        if (error)
            *error = "designer/effects.json cannot be used (" + problem + ")";
        return std::nullopt;
    }
    return Design{std::move(*table), assetsFolder / "designer" / "win_animations.json", std::move(effects)};
}

SpiderTable::SpiderTable(Design design, Common::Communicator& hub, Links links)
    : _design(std::move(design)), _hub(hub), _links(std::move(links))
{
    Common::AudioPlayer::Instance().Start();
    const Common::TableLayoutDesign& table = _design.table;

    // Frame components run in the order they are made: the touch input first, then the clock and the camera.
    _touchInput = std::make_unique<Common::TouchInput>(table.touchInput, &_hub);
    _timer = std::make_unique<Common::Timer>(&_hub);
    if (_links.promoOnScreen)
        _timer->SetPromoOnScreenQuery(_links.promoOnScreen);
    _camera = std::make_unique<Common::CameraFit>(table.camera, &_hub);
    // Without a query from outside, the services count as ready from the start.
    _camera->SetServicesReadyQuery(_links.servicesReady ? _links.servicesReady : [] { return true; });
    _placer = std::make_unique<Common::DeckPositionManager>(table.decks);
    _creator = std::make_unique<Common::CardCreator>(table.cards);
    _background = std::make_unique<Common::BackgroundBehaviour>(table.background);
    if (!_design.winAnimationsFile.empty())
        _winAnimations = std::make_unique<Common::WinAnimationsManager>(
            Common::WinAnimationFigures::FromFile(_design.winAnimationsFile));
}

SpiderTable::~SpiderTable()
{
    // The engine goes before the table parts it uses (and the assistant before the engine); the cards go
    // with the factory.
    _assistant.reset();
    _engine.reset();
    // Foundation decks point at these effects without owning them, so the effects go only after
    // the engine that uses the decks.
    _suitEffects.clear();
    _winAnimations.reset();
    _background.reset();
    _creator.reset();
    _placer.reset();
    _camera.reset();
    _timer.reset();
    _touchInput.reset();
}

SpiderCardEngine::Scene SpiderTable::MakeEngineScene()
{
    const Common::TableLayoutDesign& table = _design.table;
    const auto& piles = table.piles;
    SpiderCardEngine::Scene scene;
    Common::CardEngine::Scene& base = scene.base;
    base.cameraFit = _camera.get();
    base.previousDealCardsOrder = table.engine.defaultDealOrder;
    base.cardCreator = _creator.get();
    // The pile template is copied into the closure, because the engine calls it after this method
    // and its local names are gone.
    base.columnTemplate = [column = piles.column] { return std::make_unique<Common::Deck>(column); };
    base.deckPositionManager = _placer.get();
    base.dealer = std::make_unique<Common::Deck>(piles.dealer);
    base.timer = _timer.get();
    base.playStackVerticalSpace = table.engine.playStackVerticalSpace;
    base.playMinVerticalSpace = table.engine.playMinVerticalSpace;
    base.bottomStackOffset = table.engine.bottomStackOffset;
    // Runs once for each cell the engine makes and captures the table itself, so the table must
    // stay in place while the scene or engine can call it. The deck gets a plain pointer to its
    // effect; the vector holds unique pointers, so that address stays valid when a later cell
    // makes the vector grow.
    base.cellTemplate = [this, cell = piles.cell] {
        auto deck = std::make_unique<SpiderFoundationDeck>(cell);
        if (_design.effects) {
            _suitEffects.push_back(std::make_unique<Common::SuitEffect>(deck->GetNode(), _design.effects->suitEffect));
            deck->SetSuitEffect(_suitEffects.back().get());
        }
        return deck;
    };
    base.winAnimationManager = _winAnimations.get();
    base.foundationCellsCount = table.engine.foundationCellsCount;
    base.tableauCellsCount = table.engine.tableauCellsCount;
    base.scoreSystem = std::make_unique<Common::ScoreSystem>(&_hub);
    base.movesCount = std::make_unique<Common::MovesCount>(&_hub);
    base.hub = &_hub;
    base.statistics = _links.statistics;
    base.ratingPrompt = _links.ratingPrompt;
    base.servicesAlive = _links.servicesAlive;
    base.hintHighlightPicture = table.engine.hintHighlightPicture;
    base.hintHighlightSize = table.engine.hintHighlightSize;
    scene.extraDealerTemplate = [stock = piles.stock] { return std::make_unique<DealOneExtraDeck>(stock); };
    scene.foundationPlaceHolderPicture = table.engine.foundationPlaceHolderPicture;
    scene.foundationPlaceHolderSize = table.engine.foundationPlaceHolderSize;
    scene.foundationSpiderLandscapeScale = table.engine.foundationSpiderLandscapeScale;
    scene.foundationSpiderPortraitScale = table.engine.foundationSpiderPortraitScale;
    if (_links.hints)
        scene.hintFinderFactory = [](IHints& engine) { return std::make_unique<Hints>(engine); };
    scene.savedGame = _links.savedGame;
    scene.analytics = _links.analytics;
    scene.dailyDeals = _links.dailyDeals;
    return scene;
}

// The saved game as the engine sees it: every write also tells the solver's assistant that a deal, move
// or undo has ended, which is exactly when the saved game is written.
class SpiderTable::SaveObserver final : public ISavedGameStore
{
  public:
    // The inner store may be null: writes and deletes then store nothing and reads answer none,
    // yet the assistant is still told of each write.
    SaveObserver(ISavedGameStore* inner, SpiderTable& table) : _inner(inner), _table(table) {}
    void Write(const GameCardsState& state, bool forTest) override
    {
        if (_inner)
            _inner->Write(state, forTest);
        // Told after the store has been written, so the assistant finds the new save there. Test
        // saves are left out, and the assistant does not exist while the engine is being built or
        // torn down.
        if (!forTest && _table._assistant)
            _table._assistant->OnGameSaved();
    }
    std::optional<GameCardsState> Read(bool fromTest) override
    {
        return _inner ? _inner->Read(fromTest) : std::nullopt;
    }
    void Delete() override
    {
        if (_inner)
            _inner->Delete();
    }

  private:
    ISavedGameStore* _inner;
    SpiderTable& _table;
};

void SpiderTable::StartEngine(SpiderCardEngine::Scene scene)
{
    // The observer must take the real store from the scene before the next line puts the observer
    // in its place.
    _saveObserver = std::make_unique<SaveObserver>(scene.savedGame, *this);
    scene.savedGame = _saveObserver.get();
    _engine = std::make_unique<SpiderCardEngine>(std::move(scene));
    // Made between the engine and its start: it needs the engine, and it must be there to hear of
    // a save written during Start.
    _assistant = std::make_unique<SolverAssistant>(*_engine, _hub);
    _engine->Start();
}

} // namespace Tindra::Spider
