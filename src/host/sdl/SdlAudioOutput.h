#pragma once
// The audio output of the SDL backend: synthesised clips mixed on an SDL audio device. Without a device
// (no driver, no sound card) it still keeps time: a clip "plays" for its length and then stops, silently,
// and that is logged once. Unknown clip names are logged once each and ignored.
//
// Two things keep it off the player's bill: the clips are synthesised on a worker thread, so the window
// draws its first frame without waiting for them (a clip asked for before they are ready waits for the
// worker, so none is lost); and the device is paused while nothing plays and closed once it has been
// quiet for a while: SDL's audio thread keeps waking for every buffer of a paused device to feed it
// silence, about 47 times a second, which was nearly all an idle game cost. The next clip opens it again
// on the watcher thread, so a frame never waits for the device; the clip's first few milliseconds are
// skipped while it opens.
#include "art/SoundSynth.h"
#include "host/Audio.h"
#include "host/sdl/Mixer.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace Tindra::Host::Sdl {

class SdlAudioOutput : public IAudioOutput
{
  public:
    // Opens the default device; never fails (silent without one). Install with Audio::SetOutput.
    static std::shared_ptr<SdlAudioOutput> Create(Art::SoundSynth::ClipSet clips);
    // The same, with the clips made by `load` on a worker thread.
    static std::shared_ptr<SdlAudioOutput> Create(std::function<Art::SoundSynth::ClipSet()> load);
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    int CreateSource() override;
    void Play(int source, const std::string& clip, float pitch, float volume) override;
    bool IsPlaying(int source) const override;
    void Stop(int source) override;

    // A device could be opened (it may be closed now, after a quiet while).
    bool HasDevice() const { return _deviceAvailable; }
    // True while the device is paused (nothing to play), closed, or there is none.
    bool IsDevicePaused() const;
    bool IsDeviceOpen() const;
    const Art::SoundSynth::ClipSet& Clips() const;

    // How long the device keeps running after the last clip ended before it is paused.
    static constexpr std::chrono::milliseconds IdlePauseDelay{250};
    // How long a paused device stays open for the next clip before it is closed.
    static constexpr std::chrono::milliseconds IdleCloseDelay{2000};

  private:
    SdlAudioOutput();
    static std::shared_ptr<SdlAudioOutput> Open(std::shared_ptr<SdlAudioOutput> out);
    static void Callback(void* self, uint8_t* stream, int bytes);
    void Lock() const;
    void Unlock() const;
    void CatchUp() const; // without a device: advance the voices by the real time gone by
    void Resume();        // unpause the device and let the watcher pause it again when all is quiet
    void WatchForSilence();
    bool OpenDevice(); // with _deviceMutex held

    mutable std::shared_future<Art::SoundSynth::ClipSet> _clips;
    mutable Mixer _mixer;
    // _device changes only under _deviceMutex, which Lock() holds until Unlock(): a clip started on the
    // main thread never meets a device being closed or opened by the watcher.
    mutable std::mutex _deviceMutex;
    uint32_t _device = 0;
    bool _deviceAvailable = false;
    int _deviceRate = 0;
    bool _audioStarted = false;
    mutable std::chrono::steady_clock::time_point _last;
    std::set<std::string> _unknown;

    // The watcher pauses a running device once the mixer has been idle for IdlePauseDelay.
    std::mutex _watch;
    std::condition_variable _wake;
    bool _running = false; // the device is (or is about to be) unpaused
    bool _stopping = false;
    uint64_t _plays = 0;
    std::thread _watcher;
};

} // namespace Tindra::Host::Sdl
