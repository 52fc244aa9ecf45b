#pragma once
// What a launch of the game is given: where its data lives, the assets folder, the shuffler's seed, a fixed
// "today", settings to store before it starts, and the window build's extras. Both programs (the window
// game and the headless driver) read the same flags:
//   --data-dir DIR   --today YYYY-MM-DD   --seed N   --set KEY=JSON (repeatable)
// with SPIDER_DATA_DIR as the data folder's fallback (SPIDER_SEED and SPIDER_TODAY are read where they
// are used).
#include "events/Communicator.h"
#include "common/model/DailyDeal.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Tindra::Spider {

struct AppOptions
{
    std::filesystem::path dataFolder; // empty: the caller's default (a fresh temporary folder headless)
    std::filesystem::path assetsFolder = SPIDER_ASSETS_DIR;
    std::optional<uint64_t> seed;
    std::optional<Klondike::CalendarDate> today;
    // The language the texts are shown in (a table under the assets' i18n folder); unset keeps English.
    std::optional<std::string> language;
    std::vector<std::pair<std::string, std::string>> settings; // key, JSON text; stored in this order
    std::vector<std::string> extraRequiredAssets;              // checked at launch beside the game's own
    float splashDelaySeconds = 0.5f;
    // The hub's trace, installed when the hub is made.
    Common::Communicator::TraceObserver hubTrace;
    // The window build's system browser and clipboard; unset, links and shared texts are only logged.
    std::function<void(const std::string&)> linkOpener;
    std::function<void(const std::string&)> shareHandler;
    std::function<std::string()> clipboardReader;
    // The picture ids the art paints, so the asset check can refuse a layout that names another; unset,
    // picture ids are not checked (the art lies outside the game's libraries).
    std::function<bool(std::string_view)> knownPicture;
};

struct AppOptionsParse
{
    AppOptions options;
    std::vector<std::string> rest; // arguments that are not the app's, in order
    std::string error;             // empty when every app flag was well formed
};

// Reads the app's flags; the others are left in `rest` for the program (the window's or the driver's own).
AppOptionsParse ParseAppOptions(const std::vector<std::string>& args);

} // namespace Tindra::Spider
