// The mixer resamples by pitch, keeps one voice per source, and keeps time without a device; the output
// runs its device only while clips play and closes it when quiet.
#include "host/sdl/Mixer.h"
#include "host/sdl/SdlAudioOutput.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

namespace Tindra::Host::Sdl {
namespace {

std::shared_ptr<const AudioClip> Constant(int samples, int rate, float value = 0.5f)
{
    auto c = std::make_shared<AudioClip>();
    c->sampleRate = rate;
    c->samples.assign(size_t(samples), value);
    return c;
}

// Frames of output in which the mix is not silent.
int AudibleFrames(Mixer& mixer, int frames)
{
    std::vector<float> out(size_t(frames) * 2);
    mixer.Mix(out.data(), frames);
    int audible = 0;
    for (int i = 0; i < frames; ++i)
        audible += out[size_t(i) * 2] != 0.f ? 1 : 0;
    return audible;
}

struct PitchCase
{
    float pitch;
    int clipRate;
    int expectedFrames; // of a 1000-sample clip on a 48 kHz mixer
};

class MixerPitch : public ::testing::TestWithParam<PitchCase>
{
};

TEST_P(MixerPitch, PlayedLengthIsClipLengthOverPitchAtTheOutputRate)
{
    const PitchCase& c = GetParam();
    Mixer mixer(48000);
    const int source = mixer.CreateSource();
    ASSERT_TRUE(mixer.Play(source, Constant(1000, c.clipRate), c.pitch, 1));
    EXPECT_EQ(AudibleFrames(mixer, 8000), c.expectedFrames);
    EXPECT_FALSE(mixer.IsPlaying(source));
}

INSTANTIATE_TEST_SUITE_P(Pitches, MixerPitch,
                         ::testing::Values(PitchCase{1.f, 48000, 1000}, PitchCase{2.f, 48000, 500},
                                           PitchCase{0.5f, 48000, 2000}, PitchCase{1.25f, 48000, 800},
                                           PitchCase{1.f, 24000, 2000}, PitchCase{2.f, 24000, 1000},
                                           PitchCase{100.f, 48000, 125} /* clamped to 8 */));

TEST(Mixer, SlowPlaybackInterpolatesBetweenSamples)
{
    auto ramp = std::make_shared<AudioClip>();
    ramp->sampleRate = 48000;
    for (int i = 0; i < 100; ++i)
        ramp->samples.push_back(float(i) / 100.f);
    Mixer mixer(48000);
    const int s = mixer.CreateSource();
    mixer.Play(s, ramp, 0.5f, 1);
    std::vector<float> out(400);
    mixer.Mix(out.data(), 200);
    for (int k : {10, 11, 51, 151})
        EXPECT_NEAR(out[size_t(k) * 2], float(k) * 0.5f / 100.f, 1e-6f) << "frame " << k;
    EXPECT_FLOAT_EQ(out[1], out[0]) << "both channels carry the mono clip";
}

TEST(Mixer, EachSourceHoldsOneVoiceAndReplayRestartsIt)
{
    Mixer mixer(48000);
    const int a = mixer.CreateSource(), b = mixer.CreateSource();
    mixer.Play(a, Constant(1000, 48000, 0.25f), 1, 1);
    mixer.Play(b, Constant(300, 48000, 0.5f), 1, 0.5f);
    std::vector<float> out(200);
    mixer.Mix(out.data(), 100);
    EXPECT_FLOAT_EQ(out[0], 0.5f) << "two sources add: 0.25 + 0.5 x 0.5";

    // Replaying on the same source restarts it there; the other source goes on.
    mixer.Play(a, Constant(1000, 48000, 0.25f), 1, 1);
    EXPECT_EQ(AudibleFrames(mixer, 4000), 1000);

    mixer.Play(a, Constant(1000, 48000), 1, 1);
    mixer.Play(b, Constant(1000, 48000), 1, 1);
    mixer.Stop(b);
    EXPECT_TRUE(mixer.IsPlaying(a));
    EXPECT_FALSE(mixer.IsPlaying(b));
}

TEST(Mixer, BadRequestsAreRefusedWithoutHarm)
{
    Mixer mixer(48000);
    const int s = mixer.CreateSource();
    EXPECT_FALSE(mixer.Play(s + 1, Constant(10, 48000), 1, 1));
    EXPECT_FALSE(mixer.Play(-1, Constant(10, 48000), 1, 1));
    EXPECT_FALSE(mixer.Play(s, Constant(0, 48000), 1, 1));
    EXPECT_FALSE(mixer.Play(s, nullptr, 1, 1));
    EXPECT_FALSE(mixer.IsPlaying(s + 1));
    // A pitch of zero or NaN must not stall the voice for ever.
    ASSERT_TRUE(mixer.Play(s, Constant(100, 48000), 0.f, 1));
    EXPECT_EQ(AudibleFrames(mixer, 2000), 1000);
    ASSERT_TRUE(mixer.Play(s, Constant(100, 48000), std::nanf(""), 1));
    EXPECT_EQ(AudibleFrames(mixer, 2000), 100);
    // Loud voices are limited, not wrapped.
    const int t = mixer.CreateSource();
    mixer.Play(s, Constant(100, 48000, 1.f), 1, 1);
    mixer.Play(t, Constant(100, 48000, 1.f), 1, 1);
    std::vector<float> out(2);
    mixer.Mix(out.data(), 1);
    EXPECT_FLOAT_EQ(out[0], 1.f);
}

TEST(Mixer, AdvanceEndsVoicesOnTimeWithoutOutput)
{
    Mixer mixer(48000);
    const int s = mixer.CreateSource();
    mixer.Play(s, Constant(4800, 48000), 2.f, 1); // 0.05 s at double speed
    mixer.Advance(2399);
    EXPECT_TRUE(mixer.IsPlaying(s));
    mixer.Advance(1);
    EXPECT_FALSE(mixer.IsPlaying(s));
}

TEST(SdlAudioOutput, WithoutADeviceClipsPlayOutSilently)
{
    // No device at all: the driver is a name SDL does not know.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    auto clips = Art::SoundSynth::FromJsonText(R"({"clips": {"Tick": {"layers": [{"kind": "noise", "seconds": 3}]}}})");
    auto out = SdlAudioOutput::Create(clips);
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_FALSE(out->HasDevice());
    const int s = out->CreateSource();
    out->Play(s, "Tick", 1, 1);
    EXPECT_TRUE(out->IsPlaying(s)) << "the clip lasts 3 s of real time";
    out->Play(s, "NoSuchClip", 1, 1); // ignored, logged once
    out->Stop(s);
    EXPECT_FALSE(out->IsPlaying(s));
}

// SDL's dummy driver runs a real audio thread with no sound card, so the pausing can be watched.
TEST(SdlAudioOutput, TheDeviceRunsOnlyWhileAClipPlaysAndClipsMadeOnAWorkerAllPlay)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto out = SdlAudioOutput::Create([] {
        return Art::SoundSynth::FromJsonText(R"({"clips": {"Tick": {"layers": [{"kind": "noise", "seconds": 0.05}]}}})");
    });
    unsetenv("SDL_AUDIODRIVER");
    if (!out->HasDevice())
        GTEST_SKIP() << "this SDL has no dummy audio driver";
    EXPECT_TRUE(out->IsDevicePaused()) << "nothing has played yet";
    const int s = out->CreateSource();
    out->Play(s, "Tick", 1, 1); // asked for at once: waits for the worker instead of being lost
    EXPECT_TRUE(out->IsPlaying(s));
    EXPECT_FALSE(out->IsDevicePaused());
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!out->IsDevicePaused() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(out->IsDevicePaused()) << "the clip ended long ago";
    EXPECT_FALSE(out->IsPlaying(s));
    out->Play(s, "Tick", 1, 1);
    EXPECT_FALSE(out->IsDevicePaused()) << "a new clip wakes it again";

    // Quiet for a while: the device is closed, so its thread no longer wakes to feed silence; the next
    // clip still plays, and opens it again.
    auto waitFor = [](const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return done();
    };
    EXPECT_TRUE(waitFor([&] { return !out->IsDeviceOpen(); })) << "closed once quiet";
    EXPECT_TRUE(out->HasDevice());
    out->Play(s, "Tick", 1, 1);
    EXPECT_TRUE(out->IsPlaying(s)) << "a clip asked for while the device is closed is not lost";
    EXPECT_TRUE(waitFor([&] { return out->IsDeviceOpen(); })) << "the clip opens the device again";
    EXPECT_TRUE(waitFor([&] { return !out->IsPlaying(s) && out->IsDevicePaused(); })) << "and it plays out";
}

} // namespace
} // namespace Tindra::Host::Sdl
