// The table's sound player: the climbing foundation pitch, the second source, the volume setting.
#include "settings/GameSettings.h"
#include "core/AudioPlayer.h"
#include "host/Audio.h"
#include "host/SaveFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace Tindra::Common::Testing {
namespace {

// Gives each test a recording output in place of real sound and a temporary data folder. The
// fixture shares ownership of the output, so a test can read what was played, with clip, pitch,
// volume and source, after the player has used it.
class AudioPlayerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The process id keeps test programs that run at the same time out of each other's folder.
        folder = std::filesystem::temp_directory_path() / ("audio-player-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        Host::SaveFiles::SetDataFolder(folder);
        output = std::make_shared<Host::RecordingAudioOutput>();
        Host::Audio::SetOutput(output);
    }
    void TearDown() override
    {
        Host::SaveFiles::DropAll();
        std::error_code ignored;
        // The overload with an error code does not throw for file system errors, so a folder that
        // cannot be deleted does not fail the test.
        std::filesystem::remove_all(folder, ignored);
    }

    std::filesystem::path folder;
    std::shared_ptr<Host::RecordingAudioOutput> output;
};

TEST_F(AudioPlayerTest, FoundationSoundsClimbByTheStepUpToTheMaximumAndOtherSoundsResetIt)
{
    AudioPlayer player;
    struct Step
    {
        const char* name;
        bool ignorePitch;
        float pitch;
    };
    // The pitch rests at 1.00 and rises by 0.05 before a foundation sound plays, so the first is
    // heard at 1.05 and the fifth reaches the limit of 1.25. Another sound, or a foundation sound
    // that ignores the pitch, plays at 1.00 and the climb starts over after it.
    const Step steps[] = {
        {"MoveFoundation", false, 1.05f}, {"MoveFoundation", false, 1.10f}, {"MoveFoundation", false, 1.15f},
        {"MoveFoundation", false, 1.20f}, {"MoveFoundation", false, 1.25f}, {"MoveFoundation", false, 1.25f},
        {"CardMove", false, 1.00f},       {"MoveFoundation", false, 1.05f}, {"MoveFoundation", true, 1.00f},
        {"MoveFoundation", false, 1.05f},
    };
    for (const Step& step : steps)
        player.PlaySound(step.name, step.ignorePitch);

    // Must stop the test on a mismatch, because the loop indexes Played by the number of steps.
    ASSERT_EQ(output->Played.size(), std::size(steps));
    for (size_t i = 0; i < std::size(steps); ++i) {
        EXPECT_EQ(output->Played[i].clip, steps[i].name);
        EXPECT_NEAR(output->Played[i].pitch, steps[i].pitch, 1e-5f) << "sound " << i;
    }
}

TEST_F(AudioPlayerTest, ADesignerStepAndMaximumReplaceTheDefaults)
{
    // With a step of 0.1 and a limit of 1.3 the four sounds play at 1.1, 1.2, 1.3 and 1.3.
    AudioPlayer player(AudioPlayer::Design{0.1f, 1.3f, 2});
    for (int i = 0; i < 4; ++i)
        player.PlaySound("MoveFoundation");
    EXPECT_NEAR(output->Played[0].pitch, 1.1f, 1e-5f);
    EXPECT_NEAR(output->Played[2].pitch, 1.3f, 1e-5f);
    EXPECT_NEAR(output->Played[3].pitch, 1.3f, 1e-5f);
}

TEST_F(AudioPlayerTest, TheSecondSourceTakesASoundWhileTheFirstStillPlays)
{
    AudioPlayer player;
    player.PlaySound("CardMove");
    player.PlaySound("CardMove");
    ASSERT_EQ(output->Played.size(), 2u);
    EXPECT_EQ(output->Played[0].source, output->Played[1].source) << "the first source is free again";

    // From here on a started sound keeps its source busy. CardMove takes the first source,
    // WrongMove moves to the second, and Shuffle finds both busy and goes to the second again.
    output->HoldPlaying = true;
    player.PlaySound("CardMove");
    player.PlaySound("WrongMove");
    player.PlaySound("Shuffle");
    ASSERT_EQ(output->Played.size(), 5u);
    EXPECT_EQ(output->Played[2].source, output->Played[0].source);
    EXPECT_NE(output->Played[3].source, output->Played[2].source);
    EXPECT_EQ(output->Played[4].source, output->Played[3].source) << "two sources only";
}

TEST_F(AudioPlayerTest, ANameWithoutAClipPlaysNothingAndKeepsThePitch)
{
    AudioPlayer player;
    player.PlaySound("MoveFoundation");
    player.PlaySound("NoSuchClip");
    // Although a sound other than the foundation one resets the pitch, an unknown name does not
    // count as a sound: it leaves no record and the climb stays at 1.05.
    EXPECT_EQ(output->Played.size(), 1u);
    EXPECT_NEAR(player.Pitch(), 1.05f, 1e-5f);
}

TEST_F(AudioPlayerTest, TheVolumeFollowsTheSoundSettingAtStart)
{
    // The setting is written before the player exists, and the volume is already 0 without a call
    // to Start. After the setting changes, Start is called to bring the existing player up to
    // date.
    GameSettings::SetIsSoundOn(false);
    AudioPlayer silent;
    silent.PlaySound("CardMove");
    EXPECT_EQ(output->Played.back().volume, 0.f);

    GameSettings::SetIsSoundOn(true);
    silent.Start();
    silent.PlaySound("CardMove");
    EXPECT_EQ(output->Played.back().volume, 1.f);
}

TEST_F(AudioPlayerTest, AnotherAudioOutputGetsFreshSources)
{
    AudioPlayer player;
    player.PlaySound("CardMove");
    auto other = std::make_shared<Host::RecordingAudioOutput>();
    Host::Audio::SetOutput(other);
    player.PlaySound("CardMove");
    ASSERT_EQ(other->Played.size(), 1u);
    // The same player is used across the swap. Its first sound on the new output comes from source
    // 0, so it does not carry on with a source of the old one.
    EXPECT_EQ(other->Played[0].source, 0);
}

} // namespace
} // namespace Tindra::Common::Testing
