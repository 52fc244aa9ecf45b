/*
 * Plays mono clips through voices indexed by source number. Play sets a voice's clip, start and
 * speed; Mix adds the voices up through Run, while Advance moves them without producing sound. A
 * voice is playing exactly while it holds a clip, so dropping the clip is how it stops or ends.
 * There is no lock inside, so callers on different threads must take turns.
 */
#include "host/sdl/Mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tindra::Host::Sdl {

int Mixer::CreateSource()
{
    _voices.emplace_back();
    return int(_voices.size()) - 1;
}

bool Mixer::Play(int source, std::shared_ptr<const AudioClip> clip, float pitch, float volume)
{
    if (source < 0 || source >= int(_voices.size()) || !clip || clip->samples.empty() || clip->sampleRate <= 0)
        return false;
    // clamp lets NaN through, and a NaN position would never reach the end of the clip.
    if (!std::isfinite(pitch))
        pitch = 1;
    if (!std::isfinite(volume))
        volume = 0;
    Voice& v = _voices[size_t(source)];
    v.clip = std::move(clip);
    v.position = 0;
    // A 44100 Hz clip at pitch 2 on a 48000 Hz output steps 1.8375 samples per frame.
    v.step = double(std::clamp(pitch, MinPitch, MaxPitch)) * v.clip->sampleRate / _outputRate;
    v.volume = std::clamp(volume, 0.f, 1.f);
    return true;
}

void Mixer::Stop(int source)
{
    // Only the clip is released; the voice stays in its slot, so source numbers remain valid.
    if (source >= 0 && source < int(_voices.size()))
        _voices[size_t(source)].clip.reset();
}

void Mixer::StopAll()
{
    for (Voice& v : _voices)
        v.clip.reset();
}

bool Mixer::IsPlaying(int source) const
{
    return source >= 0 && source < int(_voices.size()) && _voices[size_t(source)].clip != nullptr;
}

bool Mixer::AnyPlaying() const
{
    for (const Voice& v : _voices)
        if (v.clip)
            return true;
    return false;
}

template <class Sink> void Mixer::Run(int frames, Sink&& sink)
{
    for (Voice& v : _voices) {
        if (!v.clip)
            continue;
        const std::vector<float>& s = v.clip->samples;
        const double length = double(s.size());
        for (int i = 0; i < frames; ++i) {
            // Checked before each read, since a step above 1 can jump past the last sample. `s`
            // refers into the clip, so nothing may read it after the reset.
            if (v.position >= length) {
                v.clip.reset();
                break;
            }
            const size_t k = size_t(v.position);
            const float frac = float(v.position - double(k));
            // At position 2.25 between samples 0.4 and 0.8 the value is 0.5. Past the last sample
            // it blends towards silence.
            const float a = s[k], b = k + 1 < s.size() ? s[k + 1] : 0.f;
            sink(i, (a + (b - a) * frac) * v.volume);
            v.position += v.step;
        }
        // A clip that ends exactly with the buffer is released now, so IsPlaying is false without
        // waiting for another Mix.
        if (v.clip && v.position >= length)
            v.clip.reset();
    }
}

void Mixer::Mix(float* stereo, int frames)
{
    if (frames <= 0)
        return;
    std::memset(stereo, 0, sizeof(float) * size_t(frames) * 2);
    Run(frames, [stereo](int i, float value) {
        stereo[i * 2] += value;
        stereo[i * 2 + 1] += value;
    });
    // Limited only after all voices are summed: 0.8 + 0.7 - 0.9 gives 0.6, where limiting along
    // the way would give 0.1.
    for (int i = 0; i < frames * 2; ++i)
        stereo[i] = std::clamp(stereo[i], -1.f, 1.f);
}

void Mixer::Advance(int frames)
{
    if (frames <= 0)
        return;
    for (Voice& v : _voices) {
        if (!v.clip)
            continue;
        v.position += v.step * frames;
        if (v.position >= double(v.clip->samples.size()))
            v.clip.reset();
    }
}

} // namespace Tindra::Host::Sdl
