/*
 * Checks access to the settings by key name, with values passed as JSON text. Set answers an empty
 * string on success and a message otherwise; Get answers the value as JSON, or nothing for an
 * unknown key. Accepted values go through the facades, so they reach the same store and notify the
 * same hub as a direct call, while rejected ones must leave both untouched.
 */
#include "SettingsFixture.h"

#include "settings/GameSettings.h"
#include "settings/SettingsByKey.h"
#include "settings/SpiderGameSettings.h"

#include <algorithm>
#include <nlohmann/json.hpp>

using namespace Tindra::Common;
using Tindra::Spider::SpiderGameSettings;
using Tindra::Testing::Journal;

using SettingsByKeyTest = Tindra::Testing::SettingsFixture;

TEST_F(SettingsByKeyTest, CoversEveryKeyOfTheFacades)
{
    // Both lists are sorted before the comparison, so the order of Keys() is free. A key added or
    // removed there must be added or removed here too.
    std::vector<std::string> keys = SettingsByKey::Keys();
    std::sort(keys.begin(), keys.end());
    std::vector<std::string> expected = {"AnimationDisabled",
                                         "AutoHintOn",
                                         "BackgroundType",
                                         "CardBackType",
                                         "CardFaceType",
                                         "CardHighlightingOn",
                                         "FirstLoad",
                                         "GameCardsState",
                                         "LeftHanded",
                                         "OrientationType",
                                         "PromptedPushRegistration",
                                         "SessionCount",
                                         "SoundOn",
                                         "SpiderPreviousCardsOrder",
                                         "StillWinnableCheckOn",
                                         "SubscribeToDailyPushNotification",
                                         "SuitsCountsMode",
                                         "TestGameCardsState",
                                         "TimeMovesOn",
                                         "UnrestrictedDealOn",
                                         "UnrestrictedUndoOn",
                                         "WinCount",
                                         "WinnableDealsFourSuitOn",
                                         "WinnableDealsOneSuitOn",
                                         "WinnableDealsTwoSuitOn"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(keys, expected);

    // Fresh install: every key answers its default, and reading writes nothing.
    EXPECT_EQ(SettingsByKey::Get("CardFaceType"), "\"Face_2\"");
    // Enums are answered by name, as a JSON string with its quotes.
    EXPECT_EQ(SettingsByKey::Get("SuitsCountsMode"), "\"OneSuit\"");
    EXPECT_EQ(SettingsByKey::Get("FirstLoad"), "true");
    // A known key without a value answers the JSON text null, which differs from the nullopt of an
    // unknown key below.
    EXPECT_EQ(SettingsByKey::Get("SpiderPreviousCardsOrder"), "null");
    // The solver's switches change how the game plays, so they start off.
    for (const char* key : {"WinnableDealsOneSuitOn", "WinnableDealsTwoSuitOn", "WinnableDealsFourSuitOn",
                            "StillWinnableCheckOn"})
        EXPECT_EQ(SettingsByKey::Get(key), "false") << key;
    EXPECT_EQ(SettingsByKey::Get("NoSuchKey"), std::nullopt);
    for (const std::string& key : keys)
        EXPECT_TRUE(SettingsByKey::Get(key).has_value()) << key;
    EXPECT_TRUE(Store().Keys().empty());
}

TEST_F(SettingsByKeyTest, WritesThroughTheFacadeSoTheHubHearsIt)
{
    // The inner quotes belong to the value: a name has to be a JSON string.
    EXPECT_EQ(SettingsByKey::Set("CardBackType", "\"CardBack_3\""), "");
    EXPECT_EQ(GameSettings::CardBack(), CardBackType::CardBack_3);
    EXPECT_EQ(SettingsByKey::Set("BackgroundType", "8"), ""); // enums by number too
    EXPECT_EQ(SettingsByKey::Get("BackgroundType"), "\"Back_9\"");
    EXPECT_EQ(SettingsByKey::Set("LeftHanded", "true"), "");
    EXPECT_EQ(SettingsByKey::Set("FirstLoad", "false"), "");
    std::vector<int32_t> order(104);
    // Counts from 51 down to 0 twice (position 0 and position 52 both give 51), so each of the 52
    // indexes appears exactly twice, as the check on a deal requires.
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int32_t(51 - i % 52);
    EXPECT_EQ(SettingsByKey::Set("SpiderPreviousCardsOrder", nlohmann::json(order).dump()), "");
    EXPECT_EQ(SpiderGameSettings::PreviousCardsOrder(), order);
    // This number is the count of suits, not a position in the enumeration, which is why 3 is
    // refused in the next test.
    EXPECT_EQ(SettingsByKey::Set("SuitsCountsMode", "4"), "");
    EXPECT_EQ(SpiderGameSettings::SuitCountMode(), SuitCountMode::FourSuit);
    // Only three of the six writes notify, in the order they were made, and LeftHanded accounts
    // for two entries.
    EXPECT_EQ(wired.log, (Journal{"engine.HandleChangeCardBack", "background.HandleChangeBackgroundType",
                                  "engine.HandleLeftHanded", "hud.HandleLeftHanded"}));
}

// 104 card indexes with the Ace of Spades three times (and one card once).
const std::string& ThreeAces()
{
    // Static, because the case table below keeps a bare pointer into this text and it must outlive
    // the call.
    static const std::string text = [] {
        std::vector<int32_t> order;
        for (int32_t index = 0; index < 52; ++index)
            order.insert(order.end(), {index, index});
        // The list runs 0, 0, 1, 1, 2, 2 and so on, so position 2 holds the first 1. Making it 0
        // gives three 0s and a single 1 while the length stays 104, so only the card counts are
        // wrong.
        order[2] = 0;
        return nlohmann::json(order).dump();
    }();
    return text;
}

TEST_F(SettingsByKeyTest, RejectsBadValuesAndKeepsTheStoredOne)
{
    struct Case
    {
        const char* key;
        const char* value;
    };
    // Covers an unknown key, broken JSON, the wrong JSON type, a fraction, a number above the
    // 32-bit limit of 2147483647, and enum numbers and names that do not exist.
    const Case cases[] = {
        {"NoSuchKey", "1"},
        {"SoundOn", "1"},
        {"SoundOn", "tru"},
        {"WinCount", "2.5"},
        {"WinCount", "3000000000"},
        {"CardFaceType", "99"},
        {"CardFaceType", "\"Face_18\""},
        {"SuitsCountsMode", "3"},
        {"GameCardsState", "{}"},
        {"SpiderPreviousCardsOrder", "[1,\"2\"]"},
        {"SpiderPreviousCardsOrder", "5"},
        // Whole numbers, but no deal: too short, and a card index three times.
        {"SpiderPreviousCardsOrder", "[1,2,3]"},
        {"SpiderPreviousCardsOrder", ThreeAces().c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        // Only the presence of a message is checked, so its wording can change freely.
        EXPECT_FALSE(SettingsByKey::Set(c.key, c.value).empty());
    }
    // Nothing was stored beforehand, so a rejected value must not create its key, not even with a
    // default.
    EXPECT_TRUE(Store().Keys().empty());
    EXPECT_TRUE(wired.log.empty());
}
