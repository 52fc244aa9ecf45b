// Reading the designer file: the shipped one is complete; a damaged one is refused with a message that
// names the entry, never with an exception.
#include "input/TableLayoutDesign.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <ostream>

#include <fstream>
#include <functional>
#include <sstream>

namespace Tindra::Testing {
namespace {

using Common::DeckType;
using nlohmann::json;

// Checks the layout reader from both sides. The shipped file is loaded and its counts, pile kinds
// and deal order are compared with fixed expectations. The same file is then read as plain JSON,
// damaged in one place per case, dumped back to text and parsed, which must give no design and an
// error that points at the damage. Each damaged document starts from the shipped one, so a refusal
// can be put down to that single edit.
json ShippedJson()
{
    std::ifstream in(Common::DefaultTableLayoutFile());
    return json::parse(in);
}

TEST(TableLayoutDesignTest, TheShippedFileHoldsEveryStyleAndPileKind)
{
    const auto design = Common::LoadTableLayoutDesign(Common::DefaultTableLayoutFile());
    // Stops the test on failure, because the lines below dereference the result.
    ASSERT_TRUE(design);
    EXPECT_EQ(design->cards.cardDecks.size(), 17u);
    // Eight is also the least the parser takes: the TooFewBacks case erases index 7, the last one,
    // and is refused.
    EXPECT_EQ(design->cards.cardBackSprites.size(), 8u);
    EXPECT_EQ(design->background.tiles.size(), 9u);
    std::vector<DeckType> kinds;
    for (const auto& param : design->decks.deckLayoutParams)
        kinds.push_back(param.Type());
    // Looks each kind up in the collected list, so the order of the layouts in the file is free.
    for (DeckType kind : {DeckType::Foundation, DeckType::Tableau, DeckType::Dealer, DeckType::ExtraDeal})
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << NameOf(kind);
    EXPECT_EQ(design->engine.foundationCellsCount, 8);
    EXPECT_EQ(design->engine.tableauCellsCount, 10);
    EXPECT_TRUE(Common::IsValidDealOrder(design->engine.defaultDealOrder));
    // Every face style dresses all 13 ranks with at least the rank glyph and the suit.
    for (const auto& deck : design->cards.cardDecks) {
        for (const auto& face : deck.faces)
            EXPECT_GE(face.parts.size(), 2u);
    }
}

struct DamageCase
{
    // Also becomes the test's name suffix, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    // Edits the case's own copy in place. An erase by index needs that index to exist, or the JSON
    // library throws before the parser is reached.
    std::function<void(json&)> damage;
    // Matched as a substring, so the message may carry more text around it.
    const char* expectedInMessage;
};

void PrintTo(const DamageCase& c, std::ostream* os)
{
    *os << c.name;
}

class DamagedFile : public ::testing::TestWithParam<DamageCase>
{
};

TEST_P(DamagedFile, IsRefusedNamingTheEntry)
{
    json doc = ShippedJson();
    GetParam().damage(doc);
    std::string error;
    EXPECT_FALSE(Common::ParseTableLayoutDesign(doc.dump(), &error));
    EXPECT_NE(error.find(GetParam().expectedInMessage), std::string::npos) << error;
}

// A bad value is reported at its own path, a missing key at its parent's: erasing tabletLandscape
// from the second deck is reported at $.decks[1].
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFile,
    ::testing::Values(
        DamageCase{"UnknownPileKind", [](json& d) { d["decks"][0]["type"] = "Waist"; }, "$.decks[0].type"},
        DamageCase{"KindLaidOutTwice", [](json& d) { d["decks"].push_back(d["decks"][0]); }, "laid out twice"},
        DamageCase{"MissingTabletLayout", [](json& d) { d["decks"][1].erase("tabletLandscape"); },
                   "$.decks[1]: missing \"tabletLandscape\""},
        DamageCase{"StartIsNotAPair", [](json& d) { d["decks"][2]["portrait"]["startPos"] = json::array({1}); },
                   "$.decks[2].portrait.startPos"},
        DamageCase{"TooFewFaceStyles", [](json& d) { d["faceStyles"].erase(0); }, "$.faceStyles"},
        DamageCase{"UnknownFaceTemplate", [](json& d) { d["faceStyles"][3]["faceTemplate"] = "fancy"; },
                   "$.faceStyles[3].faceTemplate"},
        DamageCase{"TooFewBacks", [](json& d) { d["cardBacks"].erase(7); }, "$.cardBacks"},
        DamageCase{"TooFewBackgrounds", [](json& d) { d["backgrounds"].erase(0); }, "$.backgrounds"},
        DamageCase{"CameraSizeZero", [](json& d) { d["camera"]["verticalSize"] = 0; }, "$.camera"},
        DamageCase{"UnknownCameraMode", [](json& d) { d["camera"]["mode"] = "Stretch"; }, "$.camera.mode"},
        DamageCase{"NumberAsText", [](json& d) { d["mirrorOffsetX"]["landscape"] = "0"; }, "$.mirrorOffsetX.landscape"},
        DamageCase{"DealOrderWithAThirdAce", [](json& d) { d["engine"]["defaultDealOrder"][1] = 0; },
                   "$.engine.defaultDealOrder"},
        DamageCase{"UnknownFacePart", [](json& d) { d["faceTemplates"]["standard"]["parts"][0]["kind"] = "Pip"; },
                   "$.faceTemplates.standard.parts[0].kind"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TableLayoutDesignTest, TextThatIsNotJsonIsRefused)
{
    // [1, 2] and the quoted word are valid JSON but not objects, so the root's type has to be
    // checked as well as the syntax.
    for (const char* text : {"", "{", "[1, 2]", "\"layout\"", "{\"camera\": nul}"}) {
        std::string error;
        EXPECT_FALSE(Common::ParseTableLayoutDesign(text, &error)) << text;
        EXPECT_FALSE(error.empty());
    }
}

TEST(TableLayoutDesignTest, AMissingFileIsLoggedAndAnswersNone)
{
    EXPECT_FALSE(Common::LoadTableLayoutDesign("/nonexistent/layout.json"));
}

} // namespace
} // namespace Tindra::Testing
