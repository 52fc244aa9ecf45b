#pragma once
// The table's sound player: plays the clips named in Constants::SoundNames on up to two host audio
// sources. Consecutive "MoveFoundation" sounds climb in pitch (a run landing card by card sounds like a
// scale); any other sound puts the pitch back. A scene singleton reached through Instance(); main thread only.
#include <set>
#include <string>

namespace Tindra::Host {
class IAudioOutput;
}

namespace Tindra::Common {

class AudioPlayer
{
  public:
    // Designer values.
    struct Design
    {
        float pitchStep = 0.05f;
        float maxPitch = 1.25f;
        int sourceCount = 2; // a second source lets a sound start while the first still plays
    };

    // Made on first use with the default values and every clip of Constants::SoundNames registered.
    static AudioPlayer& Instance();

    AudioPlayer() : AudioPlayer(Design{}) {}
    explicit AudioPlayer(Design design);

    // Reads the sound setting into the volume (1 or 0). Runs when the player is made; call it again after
    // the data folder changes.
    void Start();
    void SetVolume(float volume) { _volume = volume; }
    float Volume() const { return _volume; }

    // Plays the clip registered under `name`; a name without a clip plays nothing (and leaves the pitch).
    void PlaySound(const std::string& name, bool ignorePitch = false);
    float Pitch() const { return _pitch; }

    void RegisterClip(const std::string& name) { _clips.insert(name); }
    bool HasClip(const std::string& name) const { return _clips.count(name) != 0; }

  private:
    // Sources belong to one audio output; a test or backend that installs another gets fresh ones.
    void EnsureSources();

    Design _design;
    std::set<std::string> _clips;
    float _pitch = 1.f;
    float _volume = 1.f;
    Host::IAudioOutput* _output = nullptr;
    int _sources[2] = {-1, -1};
    int _sourceCount = 0;
};

} // namespace Tindra::Common
