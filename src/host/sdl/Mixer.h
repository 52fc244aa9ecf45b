#pragma once
// A small software mixer: mono clips played on sources, one voice per source, resampled by linear
// interpolation so that a pitch of 2 plays twice as fast (half as long, an octave up). Pure code: the
// SDL output calls Mix from its audio thread under the device lock; tests call it directly.
#include "art/AudioClip.h"

#include <memory>
#include <string>
#include <vector>

namespace Tindra::Host::Sdl {

using Art::AudioClip;

class Mixer
{
  public:
    static constexpr float MinPitch = 0.1f;
    static constexpr float MaxPitch = 8.f;

    explicit Mixer(int outputRate = 48000) : _outputRate(outputRate > 0 ? outputRate : 48000) {}

    int OutputRate() const { return _outputRate; }
    int CreateSource();
    int SourceCount() const { return int(_voices.size()); }

    // Starts the clip on the source from its beginning, replacing what the source played. Pitch is
    // clamped to [MinPitch, MaxPitch], volume to [0, 1]. False for an unknown source or an empty clip.
    bool Play(int source, std::shared_ptr<const AudioClip> clip, float pitch, float volume);
    void Stop(int source);
    bool IsPlaying(int source) const;
    bool AnyPlaying() const;
    void StopAll();

    // Adds the voices into `frames` stereo frames (interleaved left, right), which it first clears, and
    // advances them; output is limited to -1..1.
    void Mix(float* stereo, int frames);
    // Advances the voices as if `frames` had been mixed (no device: sounds still end on time).
    void Advance(int frames);

  private:
    struct Voice
    {
        std::shared_ptr<const AudioClip> clip;
        double position = 0; // in clip samples
        double step = 1;     // clip samples per output frame
        float volume = 1;
    };
    template <class Sink> void Run(int frames, Sink&& sink);

    int _outputRate;
    std::vector<Voice> _voices;
};

} // namespace Tindra::Host::Sdl
