#include "host/Audio.h"

namespace Tindra::Host {

namespace {

std::shared_ptr<IAudioOutput>& Current()
{
    static std::shared_ptr<IAudioOutput> output;
    return output;
}

} // namespace

IAudioOutput& Audio::Output()
{
    auto& output = Current();
    if (!output)
        output = std::make_shared<RecordingAudioOutput>();
    return *output;
}

void Audio::SetOutput(std::shared_ptr<IAudioOutput> output)
{
    Current() = std::move(output); // null: back to a fresh recording output on the next use
}

} // namespace Tindra::Host
