/*
 * Exercises the settings facades against the fixture's temporary folder, looking at each result
 * from up to four sides: the value the getter answers, the entry in the save store, the file on
 * disk and the log of the wired hub. A setter writes to the save store and, for some settings,
 * then notifies the hub. A getter looks in the save store first, then in the legacy preferences,
 * and moves what it finds there. Legacy entries must therefore be seeded before the first read of
 * their key, and dropping the open save files makes the next read start from disk.
 */
#include "SettingsFixture.h"

#include "settings/GameSettings.h"
#include "settings/KlondikeGameSettings.h"
#include "settings/SettingsResolver.h"
#include "settings/SpiderGameSettings.h"
#include "common/Constants.h"
#include "host/Screen.h"

using namespace Tindra::Common;
using Tindra::Host::LegacyPrefs;
using Tindra::Host::SaveValueType;
using Tindra::Host::Screen;
using Tindra::Host::ScreenOrientation;
using Tindra::Klondike::KlondikeGameSettings;
using Tindra::Spider::SpiderGameSettings;
using Tindra::Testing::Journal;
using Keys = Constants::Settings;

using GameSettingsTest = Tindra::Testing::SettingsFixture;

TEST_F(GameSettingsTest, FreshInstallReadsDefaultsAndWritesNothing)
{
    // Every getter here runs on a missing key, so each answer is the default built into the
    // facade.
    EXPECT_TRUE(GameSettings::IsFirstLoad());
    EXPECT_TRUE(GameSettings::IsSoundOn());
    EXPECT_TRUE(GameSettings::IsCardHighlightingOn());
    EXPECT_TRUE(GameSettings::IsTimeMovesOn());
    EXPECT_FALSE(GameSettings::HasPromptedForPushRegistration());
    // A missing card face key reads as Face_2, while a key holding an unusable number reads as
    // Face_1, so the two defaults must stay apart.
    EXPECT_EQ(GameSettings::CardFace(), CardFaceType::Face_2);
    EXPECT_EQ(GameSettings::CardBack(), CardBackType::CardBack_1);
    EXPECT_EQ(GameSettings::Background(), BackgroundType::Back_1);
    EXPECT_EQ(GameSettings::OrientationType(), OrientationType::Auto);
    EXPECT_EQ(GameSettings::WinCount(), 0);
    EXPECT_EQ(GameSettings::SessionCount(), 0);
    EXPECT_EQ(GameSettings::GameCardsState(), "");
    EXPECT_EQ(GameSettings::TestGameCardsState(), "");
    EXPECT_FALSE(KlondikeGameSettings::IsLeftHanded());
    EXPECT_FALSE(KlondikeGameSettings::SubscribeToDailyPushNotification());

    // These checks come after all the reads, because they prove that answering a default does not
    // store it. SavedOnDisk gives an empty object when there is no file, so an install that never
    // saved passes too.
    EXPECT_TRUE(Store().Keys().empty());
    EXPECT_TRUE(SavedOnDisk().empty());
    EXPECT_TRUE(wired.log.empty());
}

TEST_F(GameSettingsTest, ValuesRoundTripAndReachTheFile)
{
    // Each value differs from its default (true, 0, Face_2, empty, 0), so a value lost on the way
    // to disk could not pass as a default afterwards.
    GameSettings::SetIsSoundOn(false);
    GameSettings::SetWinCount(12);
    GameSettings::SetCardFace(CardFaceType::Face_17);
    GameSettings::SetGameCardsState("{\"cards\":[]}");
    GameSettings::SetSessionCount(3);

    Tindra::Host::SaveFiles::DropAll(); // read back from disk, as the next launch would
    EXPECT_FALSE(GameSettings::IsSoundOn());
    EXPECT_EQ(GameSettings::WinCount(), 12);
    EXPECT_EQ(GameSettings::CardFace(), CardFaceType::Face_17);
    EXPECT_EQ(GameSettings::GameCardsState(), "{\"cards\":[]}");
    EXPECT_EQ(GameSettings::SessionCount(), 3);
    // The entry type survives the reload as well: the card face comes back as an enum entry, not
    // as the plain int used for the win count.
    EXPECT_EQ(Store().TypeOf(Keys::CardFaceType), SaveValueType::Enum);
    EXPECT_EQ(Store().TypeOf(Keys::WinCount), SaveValueType::Int);
}

TEST_F(GameSettingsTest, LegacyKeyMovesToTheSaveStoreOnFirstRead)
{
    // The seeded values also differ from the defaults, so a getter that ignored the legacy store
    // would be noticed.
    SeedLegacy({{Keys::SoundOn, Entry("bool", false)},
                {Keys::WinCount, Entry("int", 7)},
                {Keys::CardFaceType, Entry("enum", 5)},
                {Keys::GameCardsState, Entry("string", "old game")},
                {Keys::SessionCount, Entry("int", 40)}});

    EXPECT_TRUE(SettingsResolver::IsExist(Keys::WinCount)); // seen before it moves
    // IsExist looks in both stores but only looks: the key is still absent from the save store
    // after the call.
    EXPECT_FALSE(Store().HasKey(Keys::WinCount));

    // Each getter moves just its own key. SessionCount is seeded but left unread, to show that one
    // read does not carry the rest along.
    EXPECT_FALSE(GameSettings::IsSoundOn());
    EXPECT_EQ(GameSettings::WinCount(), 7);
    // The enumerators count from zero, so the legacy number 5 is Face_6.
    EXPECT_EQ(GameSettings::CardFace(), CardFaceType::Face_6);
    EXPECT_EQ(GameSettings::GameCardsState(), "old game");
    // A move has three parts: the key leaves the legacy store, enters the save store and is
    // already in the file without a separate save call.
    for (const char* key : {Keys::SoundOn, Keys::WinCount, Keys::CardFaceType, Keys::GameCardsState}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(LegacyPrefs::HasKey(key));
        EXPECT_TRUE(Store().HasKey(key));
        EXPECT_TRUE(SavedOnDisk().contains(key));
    }
    EXPECT_TRUE(LegacyPrefs::HasKey(Keys::SessionCount)); // not read yet, so not moved yet

    Tindra::Host::SaveFiles::DropAll(); // the next launch reads the moved values from the save file
    // The legacy copies of these two keys are gone by now, so the right answers can only come from
    // the save file.
    EXPECT_EQ(GameSettings::WinCount(), 7);
    EXPECT_EQ(GameSettings::CardFace(), CardFaceType::Face_6);
}

TEST_F(GameSettingsTest, SaveStoreWinsOverLegacyCopyWhichStaysUntouched)
{
    SeedLegacy({{Keys::WinCount, Entry("int", 7)}});
    // Setting a key that was never read does not move or erase its legacy entry. The new value
    // simply hides it, since reads try the save store first.
    GameSettings::SetWinCount(9);
    EXPECT_EQ(GameSettings::WinCount(), 9);
    EXPECT_TRUE(LegacyPrefs::HasKey(Keys::WinCount));
    // Reads the legacy store directly, because going through a getter would answer 9 from the save
    // store.
    EXPECT_EQ(LegacyPrefs::Store().GetInt(Keys::WinCount, 0), 7);
}

TEST_F(GameSettingsTest, DeleteGameCardsStateRemovesTheKeyFromBothStores)
{
    // Puts a value in both stores: the setter leaves the legacy entry in place, so the delete has
    // two copies to remove.
    SeedLegacy({{Keys::GameCardsState, Entry("string", "legacy game")}});
    GameSettings::SetGameCardsState("current game");
    GameSettings::DeleteGameCardsState();
    // Were the legacy copy left behind, the next read would find it and move it back, and the
    // deleted game would return.
    EXPECT_FALSE(SettingsResolver::IsExist(Keys::GameCardsState));
    EXPECT_FALSE(LegacyPrefs::HasKey(Keys::GameCardsState));
    EXPECT_FALSE(SavedOnDisk().contains(Keys::GameCardsState));
    EXPECT_EQ(GameSettings::GameCardsState(), "");
    GameSettings::DeleteGameCardsState(); // nothing left to delete: quiet
}

// Each table-changing setter notifies its operation after the value is stored, also when the value is
// unchanged; the other setters notify nothing.
TEST_F(GameSettingsTest, SettersNotifyTheHubAfterStoringEvenWhenUnchanged)
{
    struct Case
    {
        const char* name;
        std::function<void()> set;
        std::function<std::string()> read; // the stored value as the notification sees it
        // The log of both calls to set together, so each operation appears twice. Left-handed mode
        // tells the engine first and then the hud, which makes four entries.
        Journal expected;
    };
    // CardBack_1 is already the default, so in that case even the first call changes nothing and
    // must still notify.
    const Case cases[] = {
        {"CardFace",
         [] { GameSettings::SetCardFace(CardFaceType::Face_4); },
         [] { return std::string(NameOf(GameSettings::CardFace())); },
         {"engine.HandleChangeCardFace", "engine.HandleChangeCardFace"}},
        {"CardBack",
         [] { GameSettings::SetCardBack(CardBackType::CardBack_1); },
         [] { return std::string(NameOf(GameSettings::CardBack())); },
         {"engine.HandleChangeCardBack", "engine.HandleChangeCardBack"}},
        {"Background",
         [] { GameSettings::SetBackground(BackgroundType::Back_9); },
         [] { return std::string(NameOf(GameSettings::Background())); },
         {"background.HandleChangeBackgroundType", "background.HandleChangeBackgroundType"}},
        {"CardHighlighting",
         [] { GameSettings::SetIsCardHighlightingOn(false); },
         [] { return std::to_string(GameSettings::IsCardHighlightingOn()); },
         {"engine.HandleCardHighlight", "engine.HandleCardHighlight"}},
        {"TimeMoves",
         [] { GameSettings::SetIsTimeMovesOn(false); },
         [] { return std::to_string(GameSettings::IsTimeMovesOn()); },
         {"hud.HandleTimeMovesChanged", "hud.HandleTimeMovesChanged"}},
        {"KlondikeLeftHanded",
         [] { KlondikeGameSettings::SetIsLeftHanded(true); },
         [] { return std::to_string(KlondikeGameSettings::IsLeftHanded()); },
         {"engine.HandleLeftHanded", "hud.HandleLeftHanded", "engine.HandleLeftHanded", "hud.HandleLeftHanded"}},
        {"SpiderLeftHanded",
         [] { SpiderGameSettings::SetIsLeftHanded(true); },
         [] { return std::to_string(SpiderGameSettings::IsLeftHanded()); },
         {"engine.HandleLeftHanded", "hud.HandleLeftHanded", "engine.HandleLeftHanded", "hud.HandleLeftHanded"}},
        {"AnimationDisabled",
         [] { SpiderGameSettings::SetIsAnimationDisabled(true); },
         [] { return std::to_string(SpiderGameSettings::IsAnimationDisabled()); },
         {"engine.HandleSetAnimation", "engine.HandleSetAnimation"}},
        {"Silent",
         [] {
             // The expected journal of this group is empty, so a single notification from one of
             // these setters fails the case. A setter that starts to notify needs a case of its
             // own.
             GameSettings::SetIsSoundOn(false);
             GameSettings::SetIsFirstLoad(false);
             GameSettings::SetWinCount(1);
             GameSettings::SetSessionCount(1);
             GameSettings::SetHasPromptedForPushRegistration(true);
             GameSettings::SetGameCardsState("x");
             GameSettings::SetTestGameCardsState("y");
             KlondikeGameSettings::SetSubscribeToDailyPushNotification(true);
             SpiderGameSettings::SetSuitCountMode(SuitCountMode::FourSuit);
             SpiderGameSettings::SetUnrestrictedDealOn(false);
             SpiderGameSettings::SetUnrestrictedUndoOn(false);
             SpiderGameSettings::SetAutoHintOn(false);
             SpiderGameSettings::SetPreviousCardsOrder({1, 2});
         },
         [] { return std::string(); },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one hub and one log, so entries of the previous case must go before this
        // one is counted.
        wired.log.clear();
        std::vector<std::string> seenAtNotification;
        // Reads the setting back while the notification is under way. A setter that notified
        // before writing would show the old value here, such as Face_2 instead of Face_4.
        wired.hub.SetTraceObserver(
            [&](const std::string&, const std::vector<std::string>&) { seenAtNotification.push_back(c.read()); });
        c.set();
        const std::string stored = c.read();
        c.set(); // the same value again
        EXPECT_EQ(wired.log, c.expected);
        for (const std::string& seen : seenAtNotification)
            EXPECT_EQ(seen, stored); // the hub was told after the write
    }
}

TEST_F(GameSettingsTest, SettersWithoutAHubJustStore)
{
    // SetUp installed the hub, so it is taken away again here. The setters must accept a null
    // instance and still store.
    Communicator::SetInstance(nullptr);
    GameSettings::SetCardBack(CardBackType::CardBack_3);
    SpiderGameSettings::SetIsAnimationDisabled(true);
    EXPECT_EQ(GameSettings::CardBack(), CardBackType::CardBack_3);
    EXPECT_TRUE(SpiderGameSettings::IsAnimationDisabled());
    EXPECT_TRUE(wired.log.empty());
}

TEST_F(GameSettingsTest, OrientationIsStoredAndApplied)
{
    struct Case
    {
        // What the player chose, and below it what the screen must be asked for.
        OrientationType orientation;
        ScreenOrientation requested;
    };
    const Case cases[] = {
        {OrientationType::Landscape, ScreenOrientation::LandscapeLeft},
        {OrientationType::Portrait, ScreenOrientation::Portrait},
        {OrientationType::Auto, ScreenOrientation::AutoRotation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.orientation));
        Screen::RequestOrientation(ScreenOrientation::PortraitUpsideDown); // something no case asks for
        GameSettings::SetOrientationType(c.orientation);
        EXPECT_EQ(GameSettings::OrientationType(), c.orientation);
        // The fallback of -1 matches no orientation, so a missing key cannot be mistaken for a
        // stored one.
        EXPECT_EQ(Store().GetEnum(Keys::OrientationType, -1), int(c.orientation));
        EXPECT_EQ(Screen::RequestedOrientation(), c.requested);
    }

    // Applying without storing; a value outside the enumeration lets the screen rotate freely.
    GameSettings::SetOrientationType(OrientationType::Portrait);
    // The screen turns to landscape while the stored choice stays Portrait, which separates
    // applying from storing.
    GameSettings::SetAutorotationParams(OrientationType::Landscape);
    EXPECT_EQ(Screen::RequestedOrientation(), ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(GameSettings::OrientationType(), OrientationType::Portrait);
    // The count shows that the call below makes exactly one request, rather than none or several
    // that end in the same orientation.
    const int requestsBefore = Screen::OrientationRequestCount();
    GameSettings::SetAutorotationParams(OrientationType(7));
    EXPECT_EQ(Screen::RequestedOrientation(), ScreenOrientation::AutoRotation);
    EXPECT_EQ(Screen::OrientationRequestCount(), requestsBefore + 1);
}

// A hand-edited or corrupt save must not crash a read: an unusable value reads as that key's default
// (for the card face, the Face_1 of an existing key) until it is written again.
TEST_F(GameSettingsTest, UnusableStoredValuesReadAsDefaults)
{
    // Writes straight to the store, since the typed setters cannot produce such entries. Three
    // have the wrong type (string for bool, bool for int, int for string) and four are enum
    // entries with a number outside the range.
    Store().SetString(Keys::SoundOn, "yes");
    Store().SetEnum(Keys::CardFaceType, 99);
    Store().SetEnum(Keys::CardBackType, -1);
    // Back_9 is number 8, so 9 is just past the end and catches a range check that is off by one.
    Store().SetEnum(Keys::BackgroundType, 9);
    Store().SetEnum(Keys::OrientationType, 7);
    Store().SetBool(Keys::WinCount, true);
    Store().SetInt(Keys::GameCardsState, 5);

    EXPECT_TRUE(GameSettings::IsSoundOn());
    EXPECT_EQ(GameSettings::CardFace(), CardFaceType::Face_1);
    EXPECT_EQ(GameSettings::CardBack(), CardBackType::CardBack_1);
    EXPECT_EQ(GameSettings::Background(), BackgroundType::Back_1);
    EXPECT_EQ(GameSettings::OrientationType(), OrientationType::Auto);
    EXPECT_EQ(GameSettings::WinCount(), 0);
    EXPECT_EQ(GameSettings::GameCardsState(), "");

    GameSettings::SetCardFace(CardFaceType::Face_3); // a write repairs the key
    EXPECT_EQ(GameSettings::CardFace(), CardFaceType::Face_3);
}

// An integer written as a plain int (a tool, an older build) still reads as the enum, and back.
TEST_F(GameSettingsTest, IntAndEnumEntriesReadInterchangeably)
{
    // Number 3 is CardBack_4, counting from zero. The next line tests the other direction, an enum
    // entry read as an int.
    Store().SetInt(Keys::CardBackType, 3);
    Store().SetEnum(Keys::SessionCount, 4);
    EXPECT_EQ(GameSettings::CardBack(), CardBackType::CardBack_4);
    EXPECT_EQ(GameSettings::SessionCount(), 4);
}

TEST_F(GameSettingsTest, LegacyEntriesOfEveryTypeMoveWithTheirType)
{
    // These keys belong to no facade, so the resolver is called directly. The type it reads
    // follows from the default passed in or from the template argument.
    SeedLegacy({{"aFloat", Entry("float", 2.5)},
                {"aDate", Entry("datetime", "2024-03-05T17:30:00.123Z")},
                {"strings", Entry("stringlist", {"a", "b"})},
                {"ints", Entry("intlist", {3, 1, 2})}});
    // 2.5 has an exact binary form, so comparing floats for equality is sound here.
    EXPECT_EQ(SettingsResolver::GetSetting("aFloat", 0.0f), 2.5f);
    EXPECT_EQ(SettingsResolver::GetSetting("strings", std::vector<std::string>{}),
              (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(SettingsResolver::TryGetSetting<std::vector<int32_t>>("ints"), (std::vector<int32_t>{3, 1, 2}));
    const auto date = SettingsResolver::TryGetSetting<Tindra::Host::DateTime>("aDate");
    // Stops the test here if the date did not move, because the next line dereferences the
    // optional.
    ASSERT_TRUE(date.has_value());
    // 17:30:00.123 UTC on that day is 1709659800 seconds and 123 milliseconds after the epoch, so
    // both the time zone and the fraction must survive the move.
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(date->time_since_epoch()).count(), 1709659800123);
    for (const char* key : {"aFloat", "aDate", "strings", "ints"}) {
        EXPECT_FALSE(LegacyPrefs::HasKey(key)) << key;
        EXPECT_TRUE(Store().HasKey(key)) << key;
    }
}

// A legacy value of another type than the reader expects still moves (it is the player's data), and the
// read answers the default.
TEST_F(GameSettingsTest, LegacyValueOfAnotherTypeMovesAndReadsAsDefault)
{
    SeedLegacy({{Keys::TimeMovesOn, Entry("int", 0)}});
    // The legacy 0 would read as false if it were converted, so true proves that the default was
    // answered.
    EXPECT_TRUE(GameSettings::IsTimeMovesOn());
    EXPECT_FALSE(LegacyPrefs::HasKey(Keys::TimeMovesOn));
    // The entry arrives unchanged as an int. The fallback of -1 tells a stored 0 from a missing
    // key.
    EXPECT_EQ(Store().GetInt(Keys::TimeMovesOn, -1), 0);
}
