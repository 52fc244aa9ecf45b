#pragma once
// The Spider table as one piece: the touch input, the game clock and the camera fitter (per-frame
// components, in that order), the pile placer, the card factory, the table background, the win animation
// and the Spider engine, all made from the designer layout and wired to one event hub. The game scene and
// the headless tests both build their table with it; what lies outside the table (statistics, the saved
// game, analytics, daily results, the rating prompt, the services) comes in through Links, so each user
// decides what the table talks to. Main thread only.
#include "effects/EffectsDesign.h"
#include "input/TableLayoutDesign.h"
#include "spider/SpiderCardEngine.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Tindra::Common {
class Communicator;
class TouchInput;
class Timer;
class CameraFit;
class DeckPositionManager;
class CardCreator;
class BackgroundBehaviour;
class WinAnimationsManager;
class IStatisticsRecorder;
class IRatingPrompt;
} // namespace Tindra::Common

namespace Tindra::Spider {

class SolverAssistant;

class SpiderTable
{
  public:
    struct Design
    {
        Common::TableLayoutDesign table;
        std::filesystem::path winAnimationsFile; // empty or unusable: the cards land at once
        std::optional<Common::EffectsDesign> effects; // none: the foundation cells play no burst
    };
    // The designer files of the assets folder; none (with the reason) when the layout cannot be used.
    static std::optional<Design> LoadDesign(const std::filesystem::path& assetsFolder, std::string* error = nullptr);

    // Everything the table reports to; a null pointer or an empty query means "nobody".
    struct Links
    {
        Common::IStatisticsRecorder* statistics = nullptr;
        Common::IRatingPrompt* ratingPrompt = nullptr;
        ISavedGameStore* savedGame = nullptr;
        IGameAnalytics* analytics = nullptr;
        IDailyDealResults* dailyDeals = nullptr;
        bool hints = true;                      // the hint finder (on demand and after idle)
        std::function<bool()> servicesReady;    // the camera waits for it before its first fit; empty: ready
        std::function<bool()> promoOnScreen;    // the clock pauses while it answers true
        std::function<bool()> servicesAlive;    // empty: always
    };

    // The hub must outlive the table.
    SpiderTable(Design design, Common::Communicator& hub, Links links);
    ~SpiderTable();
    SpiderTable(const SpiderTable&) = delete;
    SpiderTable& operator=(const SpiderTable&) = delete;

    // The engine's scene from the layout and the links; callers may change it before StartEngine.
    SpiderCardEngine::Scene MakeEngineScene();
    // Makes the engine from the scene and starts it (it waits for UI ready to make its piles).
    void StartEngine(SpiderCardEngine::Scene scene);
    void StartEngine() { StartEngine(MakeEngineScene()); }

    bool HasEngine() const { return _engine != nullptr; }
    SpiderCardEngine& Engine() const { return *_engine; }
    // The solver's features for the player; made with the engine.
    SolverAssistant& Solver() const { return *_assistant; }
    Common::Communicator& Hub() const { return _hub; }
    Common::TouchInput& Touch() const { return *_touchInput; }
    Common::Timer& GameTimer() const { return *_timer; }
    Common::CameraFit& Camera() const { return *_camera; }
    Common::DeckPositionManager& Placer() const { return *_placer; }
    Common::CardCreator& Cards() const { return *_creator; }
    Common::BackgroundBehaviour& Background() const { return *_background; }
    const Design& GetDesign() const { return _design; }

  private:
    class SaveObserver;

    Design _design;
    Common::Communicator& _hub;
    Links _links;
    std::unique_ptr<Common::TouchInput> _touchInput;
    std::unique_ptr<Common::Timer> _timer;
    std::unique_ptr<Common::CameraFit> _camera;
    std::unique_ptr<Common::DeckPositionManager> _placer;
    std::unique_ptr<Common::CardCreator> _creator;
    std::unique_ptr<Common::BackgroundBehaviour> _background;
    std::unique_ptr<Common::WinAnimationsManager> _winAnimations;
    // Made with the foundation cells; a cell's node may die first (its particles then simply stay put).
    std::vector<std::unique_ptr<Common::SuitEffect>> _suitEffects;
    std::unique_ptr<SaveObserver> _saveObserver;
    std::unique_ptr<SpiderCardEngine> _engine;
    // Made after the engine and gone before it: its searches and routines read the engine.
    std::unique_ptr<SolverAssistant> _assistant;
};

} // namespace Tindra::Spider
