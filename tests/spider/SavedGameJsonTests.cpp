// The saved game's text: the exact form (keys in field order, enums as integers, the nested records), a
// round trip of every field, floats that read back to the same 32-bit value, and texts that are refused.
#include "spider/SavedGameJson.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace Tindra::Spider {
namespace {

using Common::CardModel;
using Common::CardRank;
using Common::CardSuit;
using Common::DeckModel;
using Common::DeckType;
using Common::Move;
using Common::MoveType;

// Comparing bits is stricter than comparing floats, where 0 and -0 are equal. The copy through
// memcpy is the defined way to read the representation; a pointer cast would break the aliasing
// rules.
uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// A small record that uses every field with a value other than its default (the writer does not care
// whether it is a playable table).
GameCardsState SmallRecord(float time = 12.5f)
{
    // This move has a card list and no completed-run piles, while the stock move below has the
    // opposite, so both the filled and the empty form of each list get written.
    auto column = std::make_shared<Move>();
    column->Cards = std::make_shared<Common::CardModelList>(
        Common::CardModelList{CardModel(CardSuit::Spades, CardRank::Five, false, 30)});
    column->SourceDeck = std::make_shared<DeckModel>(DeckType::Tableau, 1);
    column->TargetDeck = std::make_shared<DeckModel>(DeckType::Tableau, 2);
    column->Type = MoveType::DrawSpiderWinStack;
    column->OldIndex = 5;
    column->IsOnFaceDownCard = true;
    column->IsWasWinStack = true;
    column->IsWinStackOnFaceDownCardList = {1};

    // Cards stays null here. The writer gives an empty array for it, and the reader must turn that
    // back into null.
    auto stock = std::make_shared<Move>();
    stock->SourceDeck = std::make_shared<DeckModel>(DeckType::ExtraDeal, 4);
    // Source and target share one object. The text has no notion of sharing and simply holds the
    // pile twice.
    stock->TargetDeck = stock->SourceDeck;
    stock->Type = MoveType::DrawSpiderDealOne;
    stock->IsWasWinStack = true;
    stock->WinStackDecks = {std::make_shared<DeckModel>(DeckType::Tableau, 6)};
    stock->IsWinStackOnFaceDownCardList = {0};

    using namespace std::chrono;
    const Klondike::DailyDeal daily(year(2024) / March / day(5), 2, 31, {});
    // The order of the moves matters to the tests below: the column move is _undoHistory[0] and
    // the stock deal is _undoHistory[1], and the expected fault paths use those numbers.
    return GameCardsState({CardModelsList({CardModel(CardSuit::Spades, CardRank::King, false, 7)})},
                          {CardModelsList()}, CardModelsList({CardModel(CardSuit::Hearts, CardRank::Ace, true, 0)}),
                          {CardModelsList()}, {column, stock}, time, -3, 42, Common::SuitCountMode::TwoSuit, false,
                          true, Common::DealType::DailyDeal, daily);
}

// The pieces join into one line without spaces. Enums appear as their numbers: Hearts is 0 and
// Spades 3, Ace is 0, Five 4 and King 12, a tableau pile is 3 and a stock pile 5. Renumbering an
// enum would change the meaning of games already saved. The refusal cases search this text for
// fragments, so an edit here can affect them too.
const char* const SmallRecordText =
    R"({"_foundationModels":[{"_cardModelList":[{"_suit":3,"_rank":12,"_isFaceDown":false,"_id":7}]}],)"
    R"("_tableauModels":[{"_cardModelList":[]}],)"
    R"("_dealerModels":{"_cardModelList":[{"_suit":0,"_rank":0,"_isFaceDown":true,"_id":0}]},)"
    R"("_extraDealerModels":[{"_cardModelList":[]}],)"
    R"("_suitCountMode":2,"_unrestrictedUndo":false,"_unrestrictedDeal":true,)"
    R"("_undoHistory":[)"
    R"({"Cards":[{"_suit":3,"_rank":4,"_isFaceDown":false,"_id":30}],"SourceDeck":{"_type":3,"_index":1},)"
    R"("TargetDeck":{"_type":3,"_index":2},"CardIndex":0,"Type":4,"OldIndex":5,"IsOnFaceDownCard":true,)"
    R"("IsWasWinStack":true,"WinStackDecks":[],"IsWinStackOnFaceDownCardList":[1]},)"
    R"({"Cards":[],"SourceDeck":{"_type":5,"_index":4},"TargetDeck":{"_type":5,"_index":4},"CardIndex":0,)"
    R"("Type":5,"OldIndex":0,"IsOnFaceDownCard":false,"IsWasWinStack":true,)"
    R"("WinStackDecks":[{"_type":3,"_index":6}],"IsWinStackOnFaceDownCardList":[0]}],)"
    R"("_time":12.5,"_score":-3,"_moves":42,"_dealType":3,)"
    R"("_dailyDeal":{"_day":5,"_month":3,"_year":2024,"_cupProgress":2,"_monthDaysCount":31}})";

TEST(SavedGameJson, TheRecordIsWrittenWithItsFieldNamesInFieldOrderAndEnumsAsIntegers)
{
    // A plain string comparison, so key order, spacing and number format all count.
    EXPECT_EQ(WriteGameCardsStateJson(SmallRecord()), SmallRecordText);
}

TEST(SavedGameJson, AGameWithoutADailyDealWritesAnAllZeroDay)
{
    const GameCardsState state({}, {}, {}, {}, {}, 0, 0, 0, Common::SuitCountMode::OneSuit, true, true,
                               Common::DealType::Random, {});
    const nlohmann::json json = nlohmann::json::parse(WriteGameCardsStateJson(state));
    // Both sides are parsed first, so this checks the values and not the key order. A missing day
    // is still a full object of zeros, neither null nor left out.
    EXPECT_EQ(json["_dailyDeal"],
              nlohmann::json::parse(R"({"_day":0,"_month":0,"_year":0,"_cupProgress":0,"_monthDaysCount":0})"));
    EXPECT_EQ(json["_undoHistory"], nlohmann::json::array());
    EXPECT_EQ(json["_dealerModels"], nlohmann::json::parse(R"({"_cardModelList":[]})"));
}

TEST(SavedGameJson, EveryFieldReadsBackAsWritten)
{
    // The input is the fixed text and not fresh writer output, so a mistake shared by writer and
    // reader cannot hide.
    const GameCardsStateReading reading = ReadGameCardsStateJson(SmallRecordText);
    ASSERT_TRUE(reading.state) << reading.error;
    const GameCardsState& state = *reading.state;
    // Writing the record again covers every field in one comparison. The getters below then check
    // that the values landed in the right members, which text alone would not show if two fields
    // were swapped both ways.
    EXPECT_EQ(WriteGameCardsStateJson(state), SmallRecordText);

    EXPECT_EQ(state.SuitCountMode(), Common::SuitCountMode::TwoSuit);
    EXPECT_FALSE(state.UnrestrictedUndo());
    EXPECT_EQ(state.DealType(), Common::DealType::DailyDeal);
    EXPECT_EQ(state.DailyDeal().Date(), std::chrono::year(2024) / std::chrono::March / std::chrono::day(5));
    ASSERT_EQ(state.UndoHistory().size(), 2u);
    const Move& column = *state.UndoHistory()[0];
    ASSERT_TRUE(column.Cards);
    EXPECT_EQ(column.Cards->front(), CardModel(CardSuit::Spades, CardRank::Five, false, 30));
    EXPECT_EQ(*column.TargetDeck, DeckModel(DeckType::Tableau, 2));
    const Move& stock = *state.UndoHistory()[1];
    // Null and an empty list are different states of a move, though both could be written as an
    // empty array.
    EXPECT_FALSE(stock.Cards) << "a stock deal has no card list, as when it was made";
    ASSERT_EQ(stock.WinStackDecks.size(), 1u);
    EXPECT_EQ(*stock.WinStackDecks[0], DeckModel(DeckType::Tableau, 6));
}

TEST(SavedGameJson, KeysMayComeInAnyOrderAndUnknownKeysAreIgnored)
{
    nlohmann::json json = nlohmann::json::parse(SmallRecordText); // sorted keys, unlike the written text
    json["_somethingNewer"] = 1;
    const GameCardsStateReading reading = ReadGameCardsStateJson(json.dump());
    ASSERT_TRUE(reading.state) << reading.error;
    // Writing restores field order and drops the unknown key, so such a key does not survive the
    // next save.
    EXPECT_EQ(WriteGameCardsStateJson(*reading.state), SmallRecordText);
}

TEST(SavedGameJson, AnyValidJsonSpellingOfTheRecordReads)
{
    const nlohmann::json json = nlohmann::json::parse(SmallRecordText);
    std::string escapedKey = SmallRecordText;
    escapedKey.replace(escapedKey.find("\"_moves\""), 8, "\"\\u005fmoves\"");
    // The spellings are indented, compact with ASCII-only output, one escaped key, and whitespace
    // around the whole record.
    for (const std::string& text : {json.dump(2), json.dump(-1, ' ', true), escapedKey, "\n\t " + json.dump() + "\r\n"})
    {
        const GameCardsStateReading reading = ReadGameCardsStateJson(text);
        ASSERT_TRUE(reading.state) << reading.error << "\n" << text.substr(0, 200);
        EXPECT_EQ(WriteGameCardsStateJson(*reading.state), SmallRecordText);
    }
}

// --- floats ---------------------------------------------------------------------------------------------

// As any JSON reader does: the decimal to a double, then narrowed.
float ReadBack(const std::string& number)
{
    // Rounding happens twice on this path, to double and then to float, so the written digits must
    // be precise enough to survive both.
    return float(nlohmann::json::parse(number).get<double>());
}

TEST(SavedGameJson, FloatsReadBackToTheSame32BitValue)
{
    // The values sit at the edges of the format: both zeros, the smallest subnormal and normal
    // numbers, and both extremes. 16777217 is 2^24 + 1, which a float cannot hold, so the literal
    // is already 16777216 before it is written.
    const float named[] = {0.f,          -0.f,     0.1f,           1.f / 3.f,      12.5f,   3599.999f,
                           86400.02f,    1e-7f,    16777217.f,     FLT_MIN,        FLT_MAX, -FLT_MAX,
                           FLT_EPSILON,  1e10f,    std::numeric_limits<float>::denorm_min(), 123456.789f};
    for (const float value : named)
    {
        const std::string text = FloatToJsonNumber(value);
        EXPECT_EQ(Bits(ReadBack(text)), Bits(value)) << text;
        // Without a point or exponent a parser takes the number for an integer. For -0 that would
        // also lose the sign.
        EXPECT_NE(text.find_first_of(".eE"), std::string::npos) << text << " must read as a float";
    }

    // The fixed seed gives the same values on every run. Random bit patterns spread over all
    // exponents, so very small and very large numbers are as likely as ordinary ones.
    std::mt19937 random(20240305);
    int checked = 0;
    while (checked < 200000)
    {
        const uint32_t bits = random();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        // NaN and the infinities have no JSON form. They are skipped before counting, so the loop
        // still checks the full 200000.
        if (!std::isfinite(value))
            continue;
        ++checked;
        const std::string text = FloatToJsonNumber(value);
        ASSERT_EQ(Bits(ReadBack(text)), bits) << text;
    }
}

TEST(SavedGameJson, TheTimeOfARecordKeepsItsBits)
{
    // 61.000004 is the next float above 61 and 3599.9998 the next below 3600, so a writer that
    // rounds to too few digits would merge them with their neighbours. This goes through the whole
    // record, not just the number function.
    for (const float time : {0.f, 0.016666668f, 61.000004f, 3599.9998f, 1e9f})
    {
        const GameCardsStateReading reading = ReadGameCardsStateJson(WriteGameCardsStateJson(SmallRecord(time)));
        ASSERT_TRUE(reading.state) << reading.error;
        EXPECT_EQ(Bits(reading.state->Time()), Bits(time));
    }
}

// --- texts that are no saved game -------------------------------------------------------------------------

struct FormCase
{
    const char* what;
    std::string from, to; // the replacement made in the small record's text; empty `from`: `to` is the text
    const char* where;    // part of the reported fault
};

// The test library finds this function by argument-dependent lookup, so it must stay in the
// namespace of FormCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const FormCase& c, std::ostream* out)
{
    *out << c.what;
}

class SavedGameForm : public ::testing::TestWithParam<FormCase>
{
};

TEST_P(SavedGameForm, IsRefusedWithWhereTheFaultIs)
{
    const FormCase& c = GetParam();
    std::string text = c.to;
    if (!c.from.empty())
    {
        text = SmallRecordText;
        // Only the first match is replaced, so a fragment must be long enough to hit the intended
        // place. "Type":5 skips the first move, whose type is 4, and cannot match "_type":5,
        // because the opening quote is part of the search.
        const size_t at = text.find(c.from);
        // Editing the small record can make a fragment disappear. Stopping here names the cause,
        // where replace would throw on the invalid position.
        ASSERT_NE(at, std::string::npos) << "the case must change the text";
        text.replace(at, c.from.size(), c.to);
    }
    const GameCardsStateReading reading = ReadGameCardsStateJson(text);
    EXPECT_FALSE(reading.state);
    // Only a part of the message is required, so its wording may change as long as it still names
    // the faulty place.
    EXPECT_NE(reading.error.find(c.where), std::string::npos) << reading.error;
}

// Several values lie just past a limit: 4294967296 is 2^32 and would wrap to 0 in 32 bits, 1e39
// exceeds the largest float of about 3.4e38, and 70000 is beyond the 32767 a chrono year can hold.
// The bytes C0 AF are an overlong encoding, which UTF-8 forbids. Cases with an empty first string
// replace the whole text. Test names use the index because the descriptions contain spaces, which
// the test library does not accept, so inserting a case renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Texts, SavedGameForm,
    ::testing::Values(
        FormCase{"not JSON", "", "GameCardsState {", "not JSON"},
        FormCase{"empty text", "", "", "not JSON"},
        FormCase{"truncated", "", std::string(SmallRecordText).substr(0, 300), "not JSON"},
        FormCase{"an array", "", "[1,2]", "not an object"},
        FormCase{"no keys at all", "", "{}", "_foundationModels"},
        FormCase{"a key missing", R"("_moves":42,)", "", "_moves"},
        FormCase{"a suit out of range", R"("_suit":3,"_rank":12)", R"("_suit":4,"_rank":12)", "_foundationModels[0]"},
        FormCase{"a rank out of range", R"("_rank":12)", R"("_rank":13)", "_rank"},
        FormCase{"a pile kind out of range", R"("_type":5,"_index":4},"Target)", R"("_type":12,"_index":4},"Target)",
                 "_undoHistory[1].SourceDeck._type"},
        FormCase{"a move kind out of range", R"("Type":5)", R"("Type":11)", "_undoHistory[1].Type"},
        FormCase{"a suit mode of three", R"("_suitCountMode":2)", R"("_suitCountMode":3)", "_suitCountMode"},
        FormCase{"a deal kind out of range", R"("_dealType":3)", R"("_dealType":4)", "_dealType"},
        FormCase{"a switch as a number", R"("_unrestrictedUndo":false)", R"("_unrestrictedUndo":0)", "_unrestrictedUndo"},
        FormCase{"an integer beyond 32 bits", R"("_score":-3)", R"("_score":4294967296)", "_score"},
        FormCase{"a fraction for a count", R"("_moves":42)", R"("_moves":42.5)", "_moves"},
        FormCase{"a time beyond a float", R"("_time":12.5)", R"("_time":1e39)", "_time"},
        FormCase{"a pile that is not a record", R"("SourceDeck":{"_type":3,"_index":1})", R"("SourceDeck":3)",
                 "_undoHistory[0].SourceDeck"},
        FormCase{"a day no date can hold", R"("_year":2024)", R"("_year":70000)", "_dailyDeal"},
        FormCase{"a key twice", R"("_moves":42,)", R"("_moves":42,"_moves":43,)", "\"_moves\" twice"},
        FormCase{"text after the record", "", std::string(SmallRecordText) + "{}", "not JSON"},
        FormCase{"a trailing comma", R"("_moves":42,)", R"("_moves":42,,)", "not JSON"},
        FormCase{"a leading zero", R"("_moves":42)", R"("_moves":042)", "not JSON"},
        FormCase{"a lone surrogate in a key", R"("_moves":42)", R"("_moves":42,"\ud800x":1)", "not JSON"},
        FormCase{"invalid UTF-8 in a key", R"("_moves":42)", "\"_moves\":42,\"\xC0\xAF\":1", "not JSON"},
        FormCase{"a raw control character", R"("_moves":42)", "\"_moves\":42,\"a\tb\":1", "not JSON"},
        FormCase{"an unknown key nested too deep", R"("_moves":42)",
                 "\"_moves\":42,\"x\":" + std::string(100, '[') + std::string(100, ']'), "not JSON"}),
    [](const ::testing::TestParamInfo<FormCase>& info) { return "Case" + std::to_string(info.index); });

} // namespace
} // namespace Tindra::Spider
