/*
 * Checks how the Spider settings facade reads and writes the key-value store that the fixture
 * offers as Store(). Some tests go out through the setters and back through the getters, others
 * put raw values under the facade's keys and look at what the getters make of them. Between them
 * they pin the defaults of an empty store, the stored type of a value, the fallback for unusable
 * content, the switch shared with the Klondike facade, and the move of values out of the legacy
 * store.
 */
#include "SettingsFixture.h"

#include "settings/KlondikeGameSettings.h"
#include "settings/SpiderGameSettings.h"
#include "common/SpiderConstants.h"

using namespace Tindra::Common;
using Tindra::Host::SaveValueType;
using Tindra::Klondike::KlondikeGameSettings;
using Tindra::Spider::SpiderConstants;
using Tindra::Spider::SpiderGameSettings;
using Tindra::Testing::Journal;
using Keys = SpiderConstants::Settings;

using SpiderGameSettingsTest = Tindra::Testing::SettingsFixture;

TEST_F(SpiderGameSettingsTest, FreshInstallDefaults)
{
    EXPECT_EQ(SpiderGameSettings::SuitCountMode(), SuitCountMode::OneSuit);
    EXPECT_TRUE(SpiderGameSettings::UnrestrictedDealOn());
    EXPECT_TRUE(SpiderGameSettings::UnrestrictedUndoOn());
    EXPECT_TRUE(SpiderGameSettings::AutoHintOn());
    EXPECT_FALSE(SpiderGameSettings::IsAnimationDisabled());
    EXPECT_FALSE(SpiderGameSettings::IsLeftHanded());
    EXPECT_FALSE(SpiderGameSettings::PreviousCardsOrder().has_value());
    // Seven getters have run by now, and none of them may have written its default into the store.
    EXPECT_TRUE(Store().Keys().empty());
}

TEST_F(SpiderGameSettingsTest, ValuesRoundTripWithTheirStoredTypes)
{
    std::vector<int32_t> order(104);
    // 7 and 52 share no factor, so each value from 0 to 51 comes up exactly twice, as in two
    // packs; k = 8 gives 56 % 52 = 4. The list is unsorted, so a lost order would show as well as
    // a lost entry.
    for (int32_t k = 0; k < 104; ++k)
        order[size_t(k)] = (k * 7) % 52;
    // These values differ from the fresh-install defaults, so a setter that stored nothing fails
    // below.
    SpiderGameSettings::SetSuitCountMode(SuitCountMode::FourSuit);
    SpiderGameSettings::SetUnrestrictedDealOn(false);
    SpiderGameSettings::SetUnrestrictedUndoOn(false);
    SpiderGameSettings::SetAutoHintOn(false);
    SpiderGameSettings::SetPreviousCardsOrder(order);

    Tindra::Host::SaveFiles::DropAll();
    EXPECT_EQ(SpiderGameSettings::SuitCountMode(), SuitCountMode::FourSuit);
    EXPECT_FALSE(SpiderGameSettings::UnrestrictedDealOn());
    EXPECT_FALSE(SpiderGameSettings::UnrestrictedUndoOn());
    EXPECT_FALSE(SpiderGameSettings::AutoHintOn());
    EXPECT_EQ(SpiderGameSettings::PreviousCardsOrder(), order);
    // The suit count is the plain integer daily deals and saved games also use.
    EXPECT_EQ(Store().TypeOf(Keys::SuitCountMode), SaveValueType::Int);
    // The fallback 0 is not the expected 4, so a missing key cannot pass.
    EXPECT_EQ(Store().GetInt(Keys::SuitCountMode, 0), 4);
    EXPECT_EQ(Store().TypeOf(Keys::PreviousCardsOrder), SaveValueType::IntList);
}

TEST_F(SpiderGameSettingsTest, SuitCountOutsideTheModesReadsAsOneSuit)
{
    // 3 lies between the valid 2 and 4, so a plain range check would let it through.
    for (int32_t stored : {3, 0, -4, 8}) {
        Store().SetInt(Keys::SuitCountMode, stored);
        EXPECT_EQ(SpiderGameSettings::SuitCountMode(), SuitCountMode::OneSuit) << stored;
    }
    Store().SetInt(Keys::SuitCountMode, 2);
    EXPECT_EQ(SpiderGameSettings::SuitCountMode(), SuitCountMode::TwoSuit);
}

TEST_F(SpiderGameSettingsTest, LeftHandedIsOneValueForBothFacades)
{
    // Each facade writes once and the other reads. A Spider copy of its own would still hold true
    // after Klondike's false.
    SpiderGameSettings::SetIsLeftHanded(true);
    EXPECT_TRUE(KlondikeGameSettings::IsLeftHanded());
    KlondikeGameSettings::SetIsLeftHanded(false);
    EXPECT_FALSE(SpiderGameSettings::IsLeftHanded());
}

TEST_F(SpiderGameSettingsTest, PreviousOrderOfAnotherTypeReadsAsNone)
{
    // The text looks like a list, but it is stored as a string: the getter goes by type and does
    // not parse it.
    Store().SetString(Keys::PreviousCardsOrder, "1,2,3");
    EXPECT_FALSE(SpiderGameSettings::PreviousCardsOrder().has_value());
}

TEST_F(SpiderGameSettingsTest, RuleSwitchesMoveFromTheLegacyStore)
{
    SeedLegacy({{Keys::SuitCountMode, Entry("int", 2)}, {Keys::AutoHintOn, Entry("bool", false)}});
    EXPECT_EQ(SpiderGameSettings::SuitCountMode(), SuitCountMode::TwoSuit);
    EXPECT_FALSE(SpiderGameSettings::AutoHintOn());
    // Moved, not copied: the legacy key is gone and the value now lies in the new store.
    EXPECT_FALSE(Tindra::Host::LegacyPrefs::HasKey(Keys::SuitCountMode));
    EXPECT_EQ(Store().GetInt(Keys::SuitCountMode, 0), 2);
}
