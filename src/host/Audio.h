#pragma once
// Audio output: the game plays named clips at a pitch on one of its sources. The SDL backend mixes
// synthesised clips; headless records every play.
#include <memory>
#include <string>
#include <vector>

namespace Tindra::Host {

struct PlayedClip
{
    std::string clip;
    float pitch = 1;
    int source = 0;
    float volume = 1;
};

class IAudioOutput
{
public:
    virtual ~IAudioOutput() = default;
    virtual int CreateSource() = 0;
    virtual void Play(int source, const std::string& clip, float pitch, float volume) = 0;
    virtual bool IsPlaying(int source) const = 0;
    virtual void Stop(int source) = 0;
};

// Headless output: a play lasts one frame's worth of nothing; IsPlaying is what the test sets.
class RecordingAudioOutput : public IAudioOutput
{
public:
    int CreateSource() override { _playing.push_back(false); return static_cast<int>(_playing.size()) - 1; }
    void Play(int source, const std::string& clip, float pitch, float volume) override
    {
        Played.push_back({clip, pitch, source, volume});
        if (source >= 0 && source < static_cast<int>(_playing.size())) _playing[source] = HoldPlaying;
    }
    bool IsPlaying(int source) const override
    {
        return source >= 0 && source < static_cast<int>(_playing.size()) && _playing[source];
    }
    void Stop(int source) override
    {
        if (source >= 0 && source < static_cast<int>(_playing.size())) _playing[source] = false;
    }

    std::vector<PlayedClip> Played;
    bool HoldPlaying = false; // when true, a source stays "playing" until Stop

private:
    std::vector<bool> _playing;
};

class Audio
{
public:
    static IAudioOutput& Output(); // a RecordingAudioOutput until a backend installs its own
    static void SetOutput(std::shared_ptr<IAudioOutput> output);
};

} // namespace Tindra::Host
