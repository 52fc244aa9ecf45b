#pragma once
// Synthesises the game's clips from the recipes in assets/designer/sounds.json: layers of filtered noise
// (slides, flicks), tones with partials and a glide (chimes, bonks) and riffles (many short bursts: a
// shuffle, a run of cards). The same recipe always gives the same samples (seeded noise).
#include "art/AudioClip.h"

#include <map>
#include <memory>
#include <string>

namespace Tindra::Art {

class SoundSynth
{
  public:
    using ClipSet = std::map<std::string, std::shared_ptr<const AudioClip>>;

    // Every clip the recipes describe; `error` names the first malformed recipe (that clip is skipped).
    static ClipSet FromJsonText(const std::string& text, std::string* error = nullptr);
    // Reads the file; a missing or broken file is logged once and gives no clips (the game is silent).
    static ClipSet Load(const std::string& path);
    static std::string DefaultPath(); // assets/designer/sounds.json
};

} // namespace Tindra::Art
