#pragma once
// Designer data of the small effects, read from assets/designer/effects.json: the suit effect's emitters
// and its four materials, the splash emblem's four outlines and timings, the blinking label's pulse.
// Reading never throws: a missing or malformed file answers none with the path of the first problem.
#include "effects/SplashMeshAnim.h"
#include "effects/SuitEffect.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Tindra::Common {

struct EffectsDesign
{
    SuitEffectDesign suitEffect;
    Klondike::SplashMeshAnimDesign splashEmblem;
    float blinkDuration = 0.8f;
};

std::optional<EffectsDesign> ParseEffectsDesign(std::string_view jsonText, std::string* error);
std::optional<EffectsDesign> LoadEffectsDesign(const std::filesystem::path& file, std::string* error);
std::filesystem::path DefaultEffectsFile();

} // namespace Tindra::Common
