// The synthesised set covers every clip name the game plays; a bad recipe costs only its own clip.
#include "art/SoundSynth.h"
#include "common/Constants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace Tindra::Art {
namespace {

// Recipes are turned into sample clips keyed by name, and the tests look at the samples themselves
// instead of playing them. The first test loads the default recipes and bounds the loudness and
// length of each named clip. The second parses a small text in which one of four recipes is
// usable.
TEST(SoundSynth, TheRecipesCoverEveryClipTheGamePlays)
{
    const SoundSynth::ClipSet clips = SoundSynth::Load(SoundSynth::DefaultPath());
    using Names = Common::Constants::SoundNames;
    for (const char* name :
         {Names::MoveFoundation, Names::CardMove, Names::CardDraw, Names::Shuffle, Names::UndoMove, Names::DealDown,
          Names::WrongMove, Names::Victory, Names::Hint, Names::CardOpen, Names::DealCard, Names::FillDeck,
          Names::DealDeck, Names::RecycleWaste, Names::CardRun, Names::StockShift}) {
        auto it = clips.find(name);
        // Stops the test on a missing name, because the end iterator must not be dereferenced
        // below.
        ASSERT_NE(it, clips.end()) << name;
        const AudioClip& c = *it->second;
        float peak = 0;
        for (float s : c.samples)
            peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, 0.1f) << name << " is silent";
        // Samples are signed, so the peak is taken from absolute values, and full scale is 1.
        EXPECT_LE(peak, 1.f) << name;
        EXPECT_GT(c.Seconds(), 0.02) << name;
        EXPECT_LT(c.Seconds(), 3.0) << name;
    }
    // A shuffle is a long riffle; a card's slide is short.
    EXPECT_GT(clips.at(Names::Shuffle)->Seconds(), 3 * clips.at(Names::CardMove)->Seconds());
}

TEST(SoundSynth, MalformedRecipesAreSkippedAndReported)
{
    std::string error;
    const auto clips = SoundSynth::FromJsonText(R"({"clips": {
        "Good": {"layers": [{"kind": "tone", "seconds": 0.1, "freq": 440}]},
        "BadKind": {"layers": [{"kind": "theremin", "seconds": 0.1}]},
        "BadLength": {"layers": [{"kind": "noise", "seconds": -1}]},
        "NoLayers": {}
    }})",
                                                &error);
    // An unknown kind, a negative length and absent layers each drop one clip.
    EXPECT_EQ(clips.size(), 1u);
    EXPECT_TRUE(clips.count("Good"));
    EXPECT_FALSE(error.empty());
    // Text that does not parse gives an empty set, and the error pointer may be omitted.
    EXPECT_TRUE(SoundSynth::FromJsonText("not json").empty());
}

} // namespace
} // namespace Tindra::Art
