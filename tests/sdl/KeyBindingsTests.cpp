// Shortcuts are the window build's only way to several game actions: a chord must reach exactly its own
// action, so that "U" (undo) never fires on Shift+U (redo) and Ctrl+Z still works with Caps Lock's capital.
#include "host/sdl/KeyBindings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Tindra::Host::Sdl {
namespace {

struct ParseCase
{
    const char* text;
    bool ok;
    KeyChord expected;
};

class KeyChordParse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(KeyChordParse, ReadsModifiersAndKey)
{
    const ParseCase& c = GetParam();
    const std::optional<KeyChord> chord = ParseKeyChord(c.text);
    ASSERT_EQ(chord.has_value(), c.ok) << c.text;
    if (chord) {
        EXPECT_TRUE(SameChord(*chord, c.expected)) << c.text << " read as " << chord->key << " ctrl " << chord->ctrl
                                                   << " shift " << chord->shift << " alt " << chord->alt;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, KeyChordParse,
    ::testing::Values(ParseCase{"N", true, {"N"}}, ParseCase{"F11", true, {"F11"}},
                      ParseCase{"Ctrl+Z", true, {"Z", true}}, ParseCase{"shift+u", true, {"U", false, true}},
                      ParseCase{"Alt+Shift+Ctrl+Y", true, {"Y", true, true, true}},
                      ParseCase{"Cmd + Z", true, {"Z", true}}, ParseCase{"Ctrl++", true, {"+", true}},
                      ParseCase{"", false, {}}, ParseCase{"Ctrl+", false, {}}, ParseCase{"Hyper+Z", false, {}},
                      ParseCase{"Ctrl+Ctrl+Z", false, {}}));

TEST(KeyBindings, EachChordReachesOnlyItsOwnAction)
{
    std::vector<std::string> fired;
    KeyBindings bindings;
    for (const char* chord : {"U", "Shift+U", "Ctrl+Z", "F11"})
        ASSERT_TRUE(bindings.Bind(chord, [&fired, chord] { fired.push_back(chord); })) << chord;

    struct Press
    {
        KeyChord chord;
        const char* expected; // null: nothing fires
    };
    const Press presses[] = {
        {{"u"}, "U"},                   // key names compare without case
        {{"U", false, true}, "Shift+U"}, // the modifier picks the other action
        {{"Z", true}, "Ctrl+Z"},
        {{"Z"}, nullptr},              // a bare Z is not Ctrl+Z
        {{"Z", true, true}, nullptr},  // nor is Ctrl+Shift+Z
        {{"U", false, false, true}, nullptr},
        {{"F11"}, "F11"},
    };
    for (const Press& p : presses) {
        fired.clear();
        EXPECT_EQ(bindings.Dispatch(p.chord), p.expected != nullptr) << p.chord.key;
        const std::vector<std::string> expected = p.expected ? std::vector<std::string>{p.expected} : std::vector<std::string>{};
        EXPECT_EQ(fired, expected) << p.chord.key;
    }
}

TEST(KeyBindings, RefusesAChordBoundTwiceOrUnreadable)
{
    int first = 0, second = 0;
    KeyBindings bindings;
    EXPECT_TRUE(bindings.Bind("Ctrl+Y", [&first] { ++first; }));
    EXPECT_FALSE(bindings.Bind("ctrl+y", [&second] { ++second; })) << "the same chord in other letters";
    EXPECT_FALSE(bindings.Bind("Ctrl+", [&second] { ++second; }));
    EXPECT_FALSE(bindings.Bind("Y", {})) << "a binding without an action";
    EXPECT_EQ(bindings.Count(), 1u);
    bindings.Dispatch({"Y", true});
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

} // namespace
} // namespace Tindra::Host::Sdl
