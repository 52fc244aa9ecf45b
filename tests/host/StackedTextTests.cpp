// A string stored as a StackedText must be, in memory and byte for byte on disk, what storing the whole
// string would give, whatever was pushed and popped between writes: the save file escapes only the pieces
// that changed, so a mistake in following the stack would write a wrong saved game.
#include "host/Log.h"
#include "support/TempDataFolder.h"
#include "host/SaveFile.h"
#include "host/StackedText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>

using namespace Tindra::Host;
namespace fs = std::filesystem;

namespace {

using Tindra::Testing::ReadBytes;

class StackedStringTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "stacked-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        _folder = pattern;
        Log::SetEchoToStderr(false);
        SaveFiles::SetSync(false);
        SaveFiles::SetDataFolder(_folder);
    }
    void TearDown() override
    {
        SaveFiles::SetSync(true);
        std::error_code ec;
        fs::remove_all(_folder, ec);
        Log::SetEchoToStderr(true);
    }

    // The same key in two files: one given the StackedText, one the whole string. Their bytes must agree.
    void ExpectSameAsWhole(const StackedText& text, const std::string& context)
    {
        const std::string whole = text.ToString();
        ASSERT_TRUE(SaveFiles::Named("whole.json").SetString("k", whole)) << context;
        EXPECT_EQ(ReadBytes(_folder / "stacked.json"), ReadBytes(_folder / "whole.json")) << context;
        EXPECT_EQ(SaveFiles::Named("stacked.json").GetString("k", "?"), SaveFiles::Named("whole.json").GetString("k", "?"))
            << context;
    }

    fs::path _folder;
};

TEST(StackedText, ReadsHeadThenSegmentsFromTheTopThenTail)
{
    StackedText text;
    text.SetHead("[");
    text.SetTail("]");
    text.Push("c", 1);
    text.Push("b,", 2);
    text.Push("a,", 3);
    EXPECT_EQ(text.ToString(), "[a,b,c]");
    EXPECT_EQ(text.SegmentAt(2), "b,");
    EXPECT_EQ(text.LengthUpTo(2), 3u);
    text.PopTo(1);
    text.Push("d,", 4);
    EXPECT_EQ(text.ToString(), "[d,c]");

    StackedText other = text;
    other.PopTo(1);
    other.Push("e,", 5);
    EXPECT_EQ(text.SharedDepth(other), 1u) << "the same serials below, another on top";
    EXPECT_EQ(text.SharedDepth(text), 2u);
}

TEST_F(StackedStringTest, RandomPushesAndPopsWriteWhatTheWholeStringWould)
{
    // Pieces with every kind of byte the escaper treats apart, and long ones that cross its 16-byte blocks.
    const std::string alphabet[] = {"a", "\"", "\\", "\n", "\x01", "\x1F", "\xC3\xA9", "/", "{\"_id\":12}", std::string(40, 'x')};
    std::mt19937 random(7);
    const auto pick = [&](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };
    const auto piece = [&] {
        std::string text;
        for (int i = pick(6); i >= 0; --i)
            text += alphabet[pick(int(std::size(alphabet)))];
        return text;
    };

    StackedText text;
    SaveFile& stacked = SaveFiles::Named("stacked.json");
    for (int step = 0; step < 400; ++step) {
        const int roll = pick(10);
        if (roll < 5)
            text.Push(piece(), StackedText::NewSerial());
        else if (roll < 8)
            text.PopTo(text.Depth() - std::min<size_t>(text.Depth(), size_t(pick(3))));
        else if (roll == 8)
            text.SetHead(piece());
        else
            text.SetTail(piece());
        ASSERT_TRUE(stacked.SetString("k", text));
        ExpectSameAsWhole(text, "step " + std::to_string(step));
        if (step % 50 == 49) { // a relaunch reads it back from disk
            SaveFiles::DropAll();
            EXPECT_EQ(SaveFiles::Named("stacked.json").GetString("k", "?"), text.ToString());
        }
    }
}

TEST_F(StackedStringTest, OtherWritesToTheKeyAreFollowedCorrectly)
{
    SaveFile& file = SaveFiles::Named("stacked.json");
    StackedText text;
    text.SetHead("h\"");
    text.Push("one", StackedText::NewSerial());
    text.Push("two\n", StackedText::NewSerial());
    ASSERT_TRUE(file.SetString("k", text));

    ASSERT_TRUE(file.SetInt("k", 3)) << "another type replaces it";
    EXPECT_EQ(file.GetInt("k", 0), 3);
    text.Push("three", StackedText::NewSerial());
    ASSERT_TRUE(file.SetString("k", text));
    ExpectSameAsWhole(text, "after an int");

    file.DeleteKey("k");
    EXPECT_FALSE(file.HasKey("k"));
    text.PopTo(1);
    ASSERT_TRUE(file.SetString("k", text));
    ExpectSameAsWhole(text, "after a delete");

    ASSERT_TRUE(file.SetString("k", std::string("plain")));
    text.Push("four", StackedText::NewSerial());
    ASSERT_TRUE(file.SetString("k", text));
    ExpectSameAsWhole(text, "after a whole string");

    // Invalid UTF-8 in a new piece: stored repaired, as a whole string is.
    text.Push("bad\xFF", StackedText::NewSerial());
    ASSERT_TRUE(file.SetString("k", text));
    ExpectSameAsWhole(text, "invalid UTF-8");
    text.PopTo(text.Depth() - 1);
    ASSERT_TRUE(file.SetString("k", text));
    ExpectSameAsWhole(text, "after invalid UTF-8");
}

TEST_F(StackedStringTest, AValueTooLargeForTheFileIsRefusedAndTheOldOneKept)
{
    SaveFile& file = SaveFiles::Named("stacked.json");
    StackedText text;
    text.Push("small", StackedText::NewSerial());
    ASSERT_TRUE(file.SetString("k", text));
    const std::string before = ReadBytes(_folder / "stacked.json");

    text.Push(std::string(SaveFiles::MaxFileBytes / 2, 'x'), StackedText::NewSerial());
    EXPECT_FALSE(file.SetString("k", text));
    EXPECT_EQ(file.GetString("k", "?"), "small");
    EXPECT_EQ(ReadBytes(_folder / "stacked.json"), before);

    text.PopTo(1);
    text.Push("next", StackedText::NewSerial());
    ASSERT_TRUE(file.SetString("k", text));
    ExpectSameAsWhole(text, "after the refusal");
}

} // namespace
