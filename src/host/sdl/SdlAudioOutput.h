#pragma once
// The audio output of the SDL backend: synthesised clips mixed on an SDL audio device. Without a device
// (no driver, no sound card) it still keeps time: a clip "plays" for its length and then stops, silently,
// and that is logged once. Unknown clip names are logged once each and ignored.
#include "art/SoundSynth.h"
#include "host/Audio.h"
#include "host/sdl/Mixer.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace Tindra::Host::Sdl {

class SdlAudioOutput : public IAudioOutput
{
  public:
    // Opens the default device; never fails (silent without one). Install with Audio::SetOutput.
    static std::shared_ptr<SdlAudioOutput> Create(Art::SoundSynth::ClipSet clips);
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    int CreateSource() override;
    void Play(int source, const std::string& clip, float pitch, float volume) override;
    bool IsPlaying(int source) const override;
    void Stop(int source) override;

    bool HasDevice() const { return _device != 0; }
    const Art::SoundSynth::ClipSet& Clips() const { return _clips; }

  private:
    explicit SdlAudioOutput(Art::SoundSynth::ClipSet clips);
    static void Callback(void* self, uint8_t* stream, int bytes);
    void Lock() const;
    void Unlock() const;
    void CatchUp() const; // without a device: advance the voices by the real time gone by

    Art::SoundSynth::ClipSet _clips;
    mutable Mixer _mixer;
    uint32_t _device = 0;
    bool _audioStarted = false;
    mutable std::chrono::steady_clock::time_point _last;
    std::set<std::string> _unknown;
};

} // namespace Tindra::Host::Sdl
