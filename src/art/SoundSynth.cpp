/*
 * Turns JSON sound recipes into sample buffers. Load reads the file and hands its text to
 * FromJsonText, which parses a clip's layers, sizes a buffer for the one that ends last, adds the
 * layers into it and scales the sum to the clip's peak. Noise and riffle layers both go through
 * AddNoise, tones sum sine partials, and Envelope shapes them all. A clip with a bad layer is
 * dropped while the others are still built.
 */
#include "art/SoundSynth.h"

#include "host/Log.h"
#include "host/ReadFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace Tindra::Art {

using Host::Log;

using nlohmann::json;

namespace {

constexpr double TwoPi = 6.283185307179586;
constexpr double FadeSeconds = 0.004; // every layer ends on a short ramp: no click at its end

class Noise
{
  public:
    // A zero state would stay zero through the shifts and xors, so seed 0 is swapped for a fixed
    // non-zero value.
    explicit Noise(uint32_t seed) : _state(seed ? seed : 0x9e3779b9u) {}
    float Next() // -1..1
    {
        _state ^= _state << 13;
        _state ^= _state >> 17;
        _state ^= _state << 5;
        return float(_state) / 2147483648.f - 1.f;
    }

  private:
    uint32_t _state;
};

struct Layer
{
    std::string kind = "noise";
    double start = 0, seconds = 0.1, attack = 0.005, decay = 0.05, gain = 1;
    double lowFrom = 4000, lowTo = 4000, highpass = 0;
    double freqFrom = 440, freqTo = 440;
    std::vector<double> partials{1};
    int count = 8;
    double clickSeconds = 0.03, spread = 1, jitter = 0.3;
    uint32_t seed = 1;
};

double Envelope(const Layer& l, double t)
{
    if (t < 0 || t >= l.seconds)
        return 0;
    // Rises linearly to 1, then decays exponentially; with attack 0 the first branch is not taken,
    // so nothing divides by zero.
    double e = t < l.attack ? t / l.attack : std::exp(-(t - l.attack) / std::max(1e-4, l.decay));
    const double left = l.seconds - t;
    if (left < FadeSeconds)
        e *= left / FadeSeconds;
    return e * l.gain;
}

// Filtered noise with a cutoff gliding (exponentially) from lowFrom to lowTo over the layer.
void AddNoise(std::vector<float>& out, int rate, const Layer& l, double start, double seconds, double gain,
              Noise& noise)
{
    Layer shaped = l;
    // A riffle passes one click's length here, so Envelope has to end with the click rather than
    // with the whole layer.
    shaped.seconds = seconds;
    const size_t s0 = size_t(std::max(0.0, start * rate));
    const size_t n = size_t(seconds * rate);
    double lp = 0, hpState = 0;
    const double hpA = l.highpass > 0 ? 1 - std::exp(-TwoPi * l.highpass / rate) : 0;
    for (size_t i = 0; i < n && s0 + i < out.size(); ++i) {
        const double t = double(i) / rate;
        const double k = seconds > 0 ? t / seconds : 0;
        // Equal times give equal ratios: a glide from 4000 to 1000 is at 2000 halfway. ReadLayer
        // keeps both ends above zero, which the division and the power need.
        const double cutoff = l.lowFrom * std::pow(l.lowTo / l.lowFrom, k);
        const double a = 1 - std::exp(-TwoPi * std::min(cutoff, rate * 0.45) / rate);
        lp += a * (noise.Next() - lp);
        double y = lp;
        if (hpA > 0) {
            hpState += hpA * (y - hpState);
            y -= hpState;
        }
        out[s0 + i] += float(y * Envelope(shaped, t) * gain);
    }
}

void AddTone(std::vector<float>& out, int rate, const Layer& l)
{
    const size_t s0 = size_t(std::max(0.0, l.start * rate));
    const size_t n = size_t(l.seconds * rate);
    // Phase is accumulated sample by sample because f changes; computing it from f * t would bend
    // the pitch during a glide.
    std::vector<double> phase(l.partials.size(), 0.0);
    for (size_t i = 0; i < n && s0 + i < out.size(); ++i) {
        const double t = double(i) / rate;
        const double f = l.freqFrom * std::pow(l.freqTo / l.freqFrom, l.seconds > 0 ? t / l.seconds : 0);
        double v = 0;
        for (size_t p = 0; p < l.partials.size(); ++p) {
            phase[p] += TwoPi * f * double(p + 1) / rate;
            // Higher partials die away faster, as they do on a struck bell or a plucked string.
            v += l.partials[p] * std::sin(phase[p]) * std::exp(-t * double(p) * 3.0);
        }
        out[s0 + i] += float(v * Envelope(l, t));
    }
}

void AddRiffle(std::vector<float>& out, int rate, const Layer& l)
{
    // One generator supplies the timing, level and samples of the clicks, so an extra draw
    // anywhere changes all that follows.
    Noise noise(l.seed);
    Layer click = l;
    // These replace the recipe's attack and decay, which have no effect on a riffle.
    click.attack = 0.0008;
    click.decay = l.clickSeconds * 0.3;
    for (int i = 0; i < l.count; ++i) {
        // A spread above 1 crowds the clicks towards the start: with spread 2, i = 4 of 8 falls at
        // a quarter of the length, not half. Jitter then adds a random delay: 0.8 seconds, 8
        // clicks and jitter 0.3 give at most 0.03 seconds.
        const double at = l.seconds * std::pow(double(i) / std::max(1, l.count), l.spread) +
                          (noise.Next() * 0.5 + 0.5) * l.jitter * l.seconds / std::max(1, l.count);
        const double level = 0.7 + 0.3 * (noise.Next() * 0.5 + 0.5);
        AddNoise(out, rate, click, l.start + at, l.clickSeconds, level, noise);
    }
}

bool ReadLayer(const json& j, Layer& l)
{
    if (!j.is_object())
        return false;
    try {
        l.kind = j.value("kind", l.kind);
        l.start = j.value("start", l.start);
        l.seconds = j.value("seconds", l.seconds);
        l.attack = j.value("attack", l.attack);
        l.decay = j.value("decay", l.decay);
        l.gain = j.value("gain", l.gain);
        if (auto it = j.find("lowpass"); it != j.end()) {
            // A pair is a glide and a single number a constant cutoff; an array of another length
            // makes get throw, and the layer is rejected.
            if (it->is_array() && it->size() == 2)
                l.lowFrom = (*it)[0].get<double>(), l.lowTo = (*it)[1].get<double>();
            else
                l.lowFrom = l.lowTo = it->get<double>();
        }
        l.highpass = j.value("highpass", l.highpass);
        if (auto it = j.find("freq"); it != j.end()) {
            if (it->is_array() && it->size() == 2)
                l.freqFrom = (*it)[0].get<double>(), l.freqTo = (*it)[1].get<double>();
            else
                l.freqFrom = l.freqTo = it->get<double>();
        }
        if (auto it = j.find("partials"); it != j.end())
            l.partials = it->get<std::vector<double>>();
        l.count = j.value("count", l.count);
        l.clickSeconds = j.value("clickSeconds", l.clickSeconds);
        l.spread = j.value("spread", l.spread);
        l.jitter = j.value("jitter", l.jitter);
        l.seed = j.value("seed", l.seed);
    } catch (const json::exception&) {
        return false;
    }
    // An unknown kind must be turned away here, since FromJsonText treats whatever is not a tone
    // or riffle as noise.
    const bool known = l.kind == "noise" || l.kind == "tone" || l.kind == "riffle";
    return known && l.seconds > 0 && l.seconds < 10 && l.start >= 0 && l.start < 10 && l.lowFrom > 0 && l.lowTo > 0 &&
           l.freqFrom > 0 && l.freqTo > 0 && l.count >= 0 && l.count < 1000 && l.clickSeconds > 0 && l.attack >= 0;
}

} // namespace

SoundSynth::ClipSet SoundSynth::FromJsonText(const std::string& text, std::string* error)
{
    ClipSet clips;
    const json root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        if (error)
            *error = "not a JSON object";
        return clips;
    }
    const int rate = std::clamp(root.value("sampleRate", 44100), 8000, 96000);
    auto list = root.find("clips");
    if (list == root.end() || !list->is_object()) {
        if (error)
            *error = "no \"clips\" object";
        return clips;
    }
    for (auto& [name, recipe] : list->items()) {
        std::vector<Layer> layers;
        bool ok = recipe.is_object() && recipe.contains("layers") && recipe["layers"].is_array();
        if (ok) {
            uint32_t seed = 1;
            for (const json& j : recipe["layers"]) {
                Layer l;
                // The layer's position is its default seed, so two noise layers in a clip don't
                // repeat the same noise unless their seeds are made equal.
                l.seed = seed++;
                if (!ReadLayer(j, l)) {
                    ok = false;
                    break;
                }
                layers.push_back(l);
            }
        }
        if (!ok || layers.empty()) {
            // Keeps the first message only; later bad clips are skipped without one.
            if (error && error->empty())
                *error = "clip '" + name + "' has a malformed layer";
            continue;
        }
        double seconds = 0;
        for (const Layer& l : layers) {
            // Riffle clicks can start near the layer's end and ring on past it: clickSeconds 0.03
            // and jitter 0.3 add 0.039 seconds.
            const double tail = l.kind == "riffle" ? l.clickSeconds * (1 + l.jitter) : 0;
            seconds = std::max(seconds, l.start + l.seconds + tail);
        }
        auto clip = std::make_shared<AudioClip>();
        clip->name = name;
        clip->sampleRate = rate;
        clip->samples.assign(size_t(std::ceil((seconds + 0.01) * rate)), 0.f);
        for (const Layer& l : layers) {
            if (l.kind == "tone")
                AddTone(clip->samples, rate, l);
            else if (l.kind == "riffle")
                AddRiffle(clip->samples, rate, l);
            else {
                // Multiplying by an odd constant, with 32-bit wrap, scatters neighbouring seeds
                // while keeping different seeds different.
                Noise noise(l.seed * 2654435761u);
                AddNoise(clip->samples, rate, l, l.start, l.seconds, 1.0, noise);
            }
        }
        float peak = 0;
        for (float s : clip->samples)
            peak = std::max(peak, std::fabs(s));
        const float target = std::clamp(recipe.value("peak", 0.7f), 0.f, 1.f);
        // Layer gains matter only relative to each other: a mix peaking at 1.4 with a target of
        // 0.7 is halved. A silent clip is skipped to avoid dividing by zero.
        if (peak > 0)
            for (float& s : clip->samples)
                s *= target / peak;
        clips[name] = std::move(clip);
    }
    return clips;
}

SoundSynth::ClipSet SoundSynth::Load(const std::string& path)
{
    const auto text = Host::ReadWholeFile(path);
    if (!text) {
        Log::Warning("sound: cannot read " + path + "; the game plays silently");
        return {};
    }
    std::string error;
    ClipSet clips = FromJsonText(*text, &error);
    // An error here doesn't mean an empty set: the well-formed clips are still returned.
    if (!error.empty())
        Log::Warning("sound: " + path + ": " + error);
    return clips;
}

std::string SoundSynth::DefaultPath()
{
    // A non-empty environment variable wins over the compiled-in directory, and the last resort is
    // relative to the working directory.
    if (const char* dir = std::getenv("SPIDER_ASSETS_DIR"); dir && *dir)
        return std::string(dir) + "/designer/sounds.json";
#ifdef SPIDER_ASSETS_DIR
    return std::string(SPIDER_ASSETS_DIR) + "/designer/sounds.json";
#else
    return "assets/designer/sounds.json";
#endif
}

} // namespace Tindra::Art
