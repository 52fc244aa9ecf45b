#pragma once
// The window backend's command-line flags. Flags it does not know are left for the app (--data-dir,
// --seed, --today, --set ...), so the game can parse the rest with its own rules.
#include "host/Math.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace Tindra::Host::Sdl {

struct SdlOptions
{
    int widthPoints = 450; // a portrait phone shape by default
    int heightPoints = 800;
    std::optional<float> dpi;           // --dpi: overrides what the display reports (pixels per inch)
    std::optional<Rect> safeAreaInsets; // --safe-area L,T,R,B in pixels, kept as {L, T, R, B}
    std::string screenshotPath;         // --screenshot FILE.png
    float screenshotAfterSeconds = 1.f; // --after SECONDS of game time since the loop started
    bool hidden = false;                // --hidden: no visible window (screenshots, tests)
    std::string title = "Spider";
    // When the program started, for the log's "first frame" figure; parsing the flags is the first thing
    // a program does, so the default is close enough.
    std::chrono::steady_clock::time_point startedAt = std::chrono::steady_clock::now();
};

struct SdlOptionsParse
{
    SdlOptions options;
    std::vector<std::string> rest; // arguments the backend does not own, in order
    std::string error;             // empty when every backend flag was well formed
};

SdlOptionsParse ParseSdlOptions(const std::vector<std::string>& args);

// "450x800" → {450, 800}; none for anything else or sizes outside 1..16384.
std::optional<std::pair<int, int>> ParseSize(const std::string& text);

} // namespace Tindra::Host::Sdl
