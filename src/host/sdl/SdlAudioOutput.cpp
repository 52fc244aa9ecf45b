#include "host/sdl/SdlAudioOutput.h"

#include "host/Log.h"

#include <SDL.h>

namespace Tindra::Host::Sdl {

SdlAudioOutput::SdlAudioOutput(Art::SoundSynth::ClipSet clips)
    : _clips(std::move(clips)), _last(std::chrono::steady_clock::now())
{
}

std::shared_ptr<SdlAudioOutput> SdlAudioOutput::Create(Art::SoundSynth::ClipSet clips)
{
    std::shared_ptr<SdlAudioOutput> out(new SdlAudioOutput(std::move(clips)));
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("sound: no audio (") + SDL_GetError() + "); the game plays silently");
        return out;
    }
    out->_audioStarted = true;
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024; // about 21 ms: short enough that a card's click lands with the card
    want.callback = &SdlAudioOutput::Callback;
    want.userdata = out.get();
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0) {
        Log::Warning(std::string("sound: no audio device (") + SDL_GetError() + "); the game plays silently");
        return out;
    }
    out->_mixer = Mixer(have.freq);
    out->_device = device;
    SDL_PauseAudioDevice(device, 0);
    return out;
}

SdlAudioOutput::~SdlAudioOutput()
{
    if (_device)
        SDL_CloseAudioDevice(_device);
    if (_audioStarted)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
        SDL_Quit();
}

void SdlAudioOutput::Callback(void* self, uint8_t* stream, int bytes)
{
    auto* out = static_cast<SdlAudioOutput*>(self);
    out->_mixer.Mix(reinterpret_cast<float*>(stream), bytes / int(sizeof(float) * 2));
}

void SdlAudioOutput::Lock() const
{
    if (_device)
        SDL_LockAudioDevice(_device);
}

void SdlAudioOutput::Unlock() const
{
    if (_device)
        SDL_UnlockAudioDevice(_device);
}

void SdlAudioOutput::CatchUp() const
{
    if (_device)
        return;
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - _last).count();
    const int frames = int(seconds * _mixer.OutputRate());
    if (frames <= 0)
        return;
    _mixer.Advance(frames);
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
    auto it = _clips.find(clip);
    if (it == _clips.end()) {
        if (_unknown.insert(clip).second)
            Log::Warning("sound: no clip named '" + clip + "'");
        return;
    }
    Lock();
    CatchUp();
    _mixer.Play(source, it->second, pitch, volume);
    Unlock();
}

bool SdlAudioOutput::IsPlaying(int source) const
{
    Lock();
    CatchUp();
    const bool playing = _mixer.IsPlaying(source);
    Unlock();
    return playing;
}

void SdlAudioOutput::Stop(int source)
{
    Lock();
    CatchUp();
    _mixer.Stop(source);
    Unlock();
}

} // namespace Tindra::Host::Sdl
