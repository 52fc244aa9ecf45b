/*
 * Plays named clips through a mixer that an SDL device pulls from, or advances the same mixer by
 * wall-clock time while no device is open. Each call on a source takes Lock(), runs CatchUp() so
 * the voices are current, touches the mixer and unlocks. Play() then calls Resume(), which starts
 * the device and wakes a watcher thread; that thread later pauses, closes and reopens the device.
 * _deviceMutex guards the device handle, while _watch guards the flags and counter the watcher
 * sleeps on.
 */
#include "host/sdl/SdlAudioOutput.h"

#include "host/Log.h"

#include <SDL.h>

namespace Tindra::Host::Sdl {

SdlAudioOutput::SdlAudioOutput() : _last(std::chrono::steady_clock::now()) {}

std::shared_ptr<SdlAudioOutput> SdlAudioOutput::Create(Art::SoundSynth::ClipSet clips)
{
    std::shared_ptr<SdlAudioOutput> out(new SdlAudioOutput());
    // A promise that is already fulfilled gives ready-made clips the same shared future as the
    // worker's, so Clips() needs no second path.
    std::promise<Art::SoundSynth::ClipSet> ready;
    ready.set_value(std::move(clips));
    out->_clips = ready.get_future().share();
    return Open(std::move(out));
}

std::shared_ptr<SdlAudioOutput> SdlAudioOutput::Create(std::function<Art::SoundSynth::ClipSet()> load)
{
    std::shared_ptr<SdlAudioOutput> out(new SdlAudioOutput());
    out->_clips = std::async(std::launch::async, std::move(load)).share();
    return Open(std::move(out));
}

std::shared_ptr<SdlAudioOutput> SdlAudioOutput::Open(std::shared_ptr<SdlAudioOutput> out)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("sound: no audio (") + SDL_GetError() + "); the game plays silently");
        return out;
    }
    out->_audioStarted = true;
    {
        std::lock_guard<std::mutex> lock(out->_deviceMutex);
        if (!out->OpenDevice()) {
            Log::Warning(std::string("sound: no audio device (") + SDL_GetError() + "); the game plays silently");
            // Left running, the subsystem would keep a thread polling for devices ten times a second.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            // Cleared so that the destructor does not quit the subsystem a second time.
            out->_audioStarted = false;
            return out;
        }
    }
    out->_deviceAvailable = true;
    // Needs no lock: the device is still paused, so the callback is not mixing, and the watcher
    // has not started.
    out->_mixer = Mixer(out->_deviceRate);
    // Opened paused: it runs only from the first clip on.
    out->_watcher = std::thread([raw = out.get()] { raw->WatchForSilence(); });
    return out;
}

bool SdlAudioOutput::OpenDevice()
{
    SDL_AudioSpec want{};
    want.freq = _deviceRate > 0 ? _deviceRate : 48000; // again at the rate the mixer was made for
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024; // about 21 ms: short enough that a card's click lands with the card
    want.callback = &SdlAudioOutput::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // The first open may accept the device's own rate, which the mixer is then built for. A reopen
    // allows no change, so SDL converts if the hardware now differs and the mixer's voices stay
    // valid.
    const int changes = _deviceRate > 0 ? 0 : SDL_AUDIO_ALLOW_FREQUENCY_CHANGE;
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, changes);
    if (device == 0)
        return false;
    _device = device;
    _deviceRate = have.freq;
    return true;
}

SdlAudioOutput::~SdlAudioOutput()
{
    {
        std::lock_guard<std::mutex> lock(_watch);
        _stopping = true;
    }
    _wake.notify_all();
    // The watcher uses this object through a raw pointer and may open or close the device, so it
    // has to end before the device and the members go.
    if (_watcher.joinable())
        _watcher.join();
    if (_clips.valid())
        _clips.wait(); // a worker still synthesising must not outlive what it writes into
    {
        std::lock_guard<std::mutex> lock(_deviceMutex);
        if (_device)
            SDL_CloseAudioDevice(_device);
        _device = 0;
    }
    if (_audioStarted)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
        SDL_Quit();
}

void SdlAudioOutput::Callback(void* self, uint8_t* stream, int bytes)
{
    auto* out = static_cast<SdlAudioOutput*>(self);
    // A stereo float frame takes 8 bytes, so a buffer of 8192 bytes asks for 1024 frames.
    out->_mixer.Mix(reinterpret_cast<float*>(stream), bytes / int(sizeof(float) * 2));
}

const Art::SoundSynth::ClipSet& SdlAudioOutput::Clips() const
{
    return _clips.get();
}

bool SdlAudioOutput::IsDevicePaused() const
{
    std::lock_guard<std::mutex> lock(_deviceMutex);
    return !_device || SDL_GetAudioDeviceStatus(_device) == SDL_AUDIO_PAUSED;
}

bool SdlAudioOutput::IsDeviceOpen() const
{
    std::lock_guard<std::mutex> lock(_deviceMutex);
    return _device != 0;
}

void SdlAudioOutput::Resume()
{
    if (!_deviceAvailable)
        return;
    {
        std::lock_guard<std::mutex> lock(_deviceMutex);
        if (_device)
            SDL_PauseAudioDevice(_device, 0);
    }
    {
        std::lock_guard<std::mutex> lock(_watch);
        _running = true;
        // Counts starts, so the watcher can tell that a clip came while it had _watch released,
        // even if _running was true all along.
        ++_plays;
    }
    _wake.notify_all();
}

void SdlAudioOutput::WatchForSilence()
{
    std::unique_lock<std::mutex> lock(_watch);
    for (;;) {
        _wake.wait(lock, [this] { return _stopping || _running; });
        if (_stopping)
            return;
        {
            // Closed after a quiet while: opened again here, off the frame's thread.
            lock.unlock();
            std::lock_guard<std::mutex> device(_deviceMutex);
            if (!_device && OpenDevice())
                _last = std::chrono::steady_clock::now();
            if (_device)
                SDL_PauseAudioDevice(_device, 0);
            // _watch is taken here while _deviceMutex is still held. Code that took the two in the
            // opposite order could deadlock with this.
            lock.lock();
        }
        // Only stopping cuts this wait short, so during play the mixer is checked about every 250
        // ms.
        if (_wake.wait_for(lock, IdlePauseDelay, [this] { return _stopping; }))
            return;
        const uint64_t plays = _plays;
        lock.unlock();
        // Decided and done under the device lock, so a clip started meanwhile either is seen playing
        // or unpauses the device after this pause.
        Lock();
        const bool idle = !_mixer.AnyPlaying();
        if (idle && _device)
            SDL_PauseAudioDevice(_device, 1);
        Unlock();
        lock.lock();
        // If the count went from 4 to 5 since it was read, a clip began around the pause. _running
        // is still true, so the next round passes the first wait at once and unpauses the device.
        if (!idle || plays != _plays)
            continue;
        _running = false;
        if (_wake.wait_for(lock, IdleCloseDelay, [this] { return _stopping || _running; }))
            continue; // stopping, or a clip came: the loop's top tells which
        lock.unlock();
        {
            std::lock_guard<std::mutex> device(_deviceMutex);
            // Asked again because Play() may have started a voice without having reached Resume()
            // yet.
            if (_device && !_mixer.AnyPlaying()) {
                SDL_CloseAudioDevice(_device);
                _device = 0;
                _last = std::chrono::steady_clock::now(); // the voices keep time from here
            }
        }
        lock.lock();
    }
}

void SdlAudioOutput::Lock() const
{
    // The mutex comes first because it keeps _device fixed; SDL's lock then holds off the
    // callback. The mutex is not recursive, so nothing between Lock() and Unlock() may lock it
    // again.
    _deviceMutex.lock();
    if (_device)
        SDL_LockAudioDevice(_device);
}

void SdlAudioOutput::Unlock() const
{
    if (_device)
        SDL_UnlockAudioDevice(_device);
    _deviceMutex.unlock();
}

void SdlAudioOutput::CatchUp() const
{
    // Call with Lock() held. An open device advances the voices through its callback, so adding
    // time here would count it twice.
    if (_device)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (!_mixer.AnyPlaying()) {
        _last = now; // nothing to advance: a clip played later starts from its own moment
        return;
    }
    const double seconds = std::chrono::duration<double>(now - _last).count();
    const int frames = int(seconds * _mixer.OutputRate());
    // _last stays put when less than one frame has passed, so frequent short calls still add up.
    if (frames <= 0)
        return;
    _mixer.Advance(frames);
    // Moves on by whole frames only, keeping the remainder. At 48000 Hz, 10.01 ms gives 480 frames
    // and advances _last by 10 ms, leaving 0.01 ms for the next call.
    _last += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(double(frames) / _mixer.OutputRate()));
}

int SdlAudioOutput::CreateSource()
{
    Lock();
    CatchUp();
    const int id = _mixer.CreateSource();
    Unlock();
    return id;
}

void SdlAudioOutput::Play(int source, const std::string& clip, float pitch, float volume)
{
    // May block until the worker is done, so it comes before Lock() and does not hold up the
    // callback or the watcher.
    const Art::SoundSynth::ClipSet& clips = Clips();
    auto it = clips.find(clip);
    if (it == clips.end()) {
        if (_unknown.insert(clip).second)
            Log::Warning("sound: no clip named '" + clip + "'");
        return;
    }
    Lock();
    // Older voices are brought up to now first, or the new clip would be advanced by time that
    // passed before it began.
    CatchUp();
    _mixer.Play(source, it->second, pitch, volume);
    Unlock();
    // Resume() locks _deviceMutex itself, so it must follow Unlock().
    Resume();
}

bool SdlAudioOutput::IsPlaying(int source) const
{
    Lock();
    // Without an open device this is what lets a silent clip reach its end.
    CatchUp();
    const bool playing = _mixer.IsPlaying(source);
    Unlock();
    return playing;
}

void SdlAudioOutput::Stop(int source)
{
    Lock();
    CatchUp();
    // The device is left running; the watcher pauses it once it finds no voice playing.
    _mixer.Stop(source);
    Unlock();
}

} // namespace Tindra::Host::Sdl
