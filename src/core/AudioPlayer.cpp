/*
 * Maps a clip name to a play call on the current audio output, with a pitch that depends on the
 * previous sounds. PlaySound first checks the name, then updates the pitch, then makes sure the
 * sources belong to the output in use.
 */
#include "core/AudioPlayer.h"

#include "settings/GameSettings.h"
#include "common/Constants.h"
#include "host/Audio.h"

#include <algorithm>

namespace Tindra::Common {

AudioPlayer& AudioPlayer::Instance()
{
    static AudioPlayer instance;
    return instance;
}

AudioPlayer::AudioPlayer(Design design) : _design(design)
{
    using S = Constants::SoundNames;
    for (const char* name :
         {S::MoveFoundation, S::CardMove, S::CardDraw, S::Shuffle, S::UndoMove, S::DealDown, S::WrongMove, S::Victory,
          S::Hint, S::CardOpen, S::DealCard, S::FillDeck, S::DealDeck, S::RecycleWaste, S::CardRun, S::StockShift})
        _clips.insert(name);
    Start();
}

void AudioPlayer::Start()
{
    _volume = GameSettings::IsSoundOn() ? 1.f : 0.f;
}

void AudioPlayer::EnsureSources()
{
    Host::IAudioOutput& output = Host::Audio::Output();
    if (_output == &output)
        return;
    _output = &output;
    // The bounds match the two slots of _sources.
    _sourceCount = std::clamp(_design.sourceCount, 1, 2);
    for (int i = 0; i < _sourceCount; ++i)
        _sources[i] = output.CreateSource();
}

void AudioPlayer::PlaySound(const std::string& name, bool ignorePitch)
{
    if (!HasClip(name))
        return;
    // With the default design the first such sound plays at 1.05, the next at 1.10, and the climb
    // stops at 1.25.
    if (name == Constants::SoundNames::MoveFoundation && !ignorePitch)
        _pitch = std::min(_pitch + _design.pitchStep, _design.maxPitch);
    else
        _pitch = 1.f;

    EnsureSources();
    int source = _sources[0];
    // When both sources are busy, the second one is used again.
    if (_sourceCount > 1 && _output->IsPlaying(_sources[0]))
        source = _sources[1];
    _output->Play(source, name, _pitch, _volume);
}

} // namespace Tindra::Common
