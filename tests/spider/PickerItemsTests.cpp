// The picker lists as the designer ships them and the pictures the pickers show: a face style's preview
// is built from the same face templates and pictures the table uses, a back keeps a card's shape.
#include "art/ArtStyle.h"
#include "input/CardCreator.h"
#include "input/TableLayoutDesign.h"
#include "spider/ui/PickerItems.h"
#include "ui/LayoutFile.h"

#include <gtest/gtest.h>

#include <set>

namespace Tindra::Spider::UI {
namespace {

using Tindra::UI::Widget;

// The tests read the designer folder under SPIDER_ASSETS_DIR, a string macro that must be defined
// when this is compiled. Editing a shipped list, theme or layout can therefore make them fail with
// no change to code.
std::filesystem::path Designer()
{
    return std::filesystem::path(SPIDER_ASSETS_DIR) / "designer";
}

TEST(PickerItems, ShippedListsCoverEveryStyleAndThePickerHasARowForEach)
{
    std::string error;
    const auto lists = PickerLists::Load(PickerLists::PathIn(Designer()), &error);
    ASSERT_TRUE(lists) << error;
    // The list sizes are tied to the art constants, so raising a count without adding a matching
    // entry to the shipped list fails here, and so does the reverse.
    EXPECT_EQ(lists->cardFaces.items.size(), size_t(Art::ArtSet::FaceStyleCount));
    EXPECT_EQ(lists->cardBacks.items.size(), size_t(Art::ArtSet::BackCount));
    EXPECT_EQ(lists->backgrounds.items.size(), size_t(Art::ArtSet::TableCount));
    for (const auto* list : {&lists->cardFaces, &lists->cardBacks, &lists->backgrounds}) {
        // A fresh set for each list: one name may occur in two different lists, but not twice
        // within one.
        std::set<std::string> names;
        for (size_t i = 0; i < list->items.size(); ++i) {
            // An item's index must equal its position, so reordering the entries without
            // renumbering them fails.
            EXPECT_EQ(list->items[i].index, int(i));
            EXPECT_TRUE(names.insert(list->items[i].name).second) << "two items share " << list->items[i].name;
        }
    }
    // A list longer than the picker's rows would hide its last choices.
    const auto theme = Tindra::UI::Theme::Load(Tindra::UI::Theme::PathIn(Designer()), &error);
    ASSERT_TRUE(theme) << error;
    const auto layout =
        Tindra::UI::LayoutFile::Load(Tindra::UI::LayoutFile::PathOf(Designer(), "PickerWindow"), *theme, &error);
    ASSERT_TRUE(layout) << error;
    const Widget* list = layout->portrait->Find("Panel/Scroll/List");
    ASSERT_NE(list, nullptr);
    size_t rows = 0;
    // Rows are counted by name from Row0 up to the first missing number, so a gap ends the count:
    // Row0, Row1 and Row3 would count as two.
    while (list->Find("Row" + std::to_string(rows)))
        ++rows;
    EXPECT_GE(rows, lists->cardFaces.items.size());
}

TEST(PickerItems, BrokenListsNameTheEntryAtFault)
{
    struct Case
    {
        const char* json;
        const char* error;
    };
    // Each text also shows which fault is reported first. The second lacks cardFaces and has an
    // empty cardBacks, yet cardFaces is named. The third gives its face no icon and its
    // backgrounds no items, yet the back's icon is named, so a face needs no icon and backs are
    // checked before backgrounds.
    const Case cases[] = {
        {"[]", "not a JSON object"},
        {R"({"cardBacks": [], "backgrounds": []})", "cardFaces: a non-empty array of items"},
        {R"({"cardFaces": [{"name": "F", "term": "T"}], "cardBacks": [{"name": "B", "term": "T"}], "backgrounds": []})",
         "cardBacks[0].icon: a picture id"},
        {R"({"cardFaces": [{"name": 3, "term": "T"}]})", "cardFaces[0]: an object with \"name\" and \"term\" strings"}};
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(PickerLists::Parse(c.json, &error)) << c.json;
        // The whole message is compared, so rewording an error in the parser means changing it
        // here too.
        EXPECT_EQ(error, c.error) << c.json;
    }
}

TEST(PickerItems, FacePreviewIsTheTablesOwnCardsOfThatStyle)
{
    const auto table = Common::LoadTableLayoutDesign(Common::DefaultTableLayoutFile());
    ASSERT_TRUE(table);
    const auto lists = PickerLists::Load(PickerLists::PathIn(Designer()));
    ASSERT_TRUE(lists);
    Widget slot("Icon");
    // No layout pass runs here, so the slot gets its size by hand. The card height of 168 expected
    // below comes from this line.
    slot.rt.sizeDelta = {216, 168};
    ShowPickerPicture(slot, lists->cardFaces, 5, &table->cards, false);
    ASSERT_EQ(slot.Children().size(), 2u) << "a King behind an Ace";
    std::set<std::string> pictures;
    // The walk reaches nested widgets as well, since a card's pictures may sit below its root.
    // Anchors are fractions of the parent, so 0 to 1 means inside it, and 0.01 is allowed for
    // rounding.
    slot.ForEach([&](Widget& w) {
        if (w.image) {
            pictures.insert(w.image->picture);
            EXPECT_GE(w.rt.anchorMin.x, -0.01f);
            EXPECT_LE(w.rt.anchorMax.x, 1.01f) << w.image->picture << " sticks out of its card";
        }
    });
    const Common::CardDeck& deck = table->cards.cardDecks[5];
    // The back card is a red King of Hearts and the front one a black Ace of Spades, so both rank
    // colours are covered. Only presence is checked: further pictures in the preview do not fail
    // the test.
    for (const std::string& expected :
         {deck.basisPicture, deck.sprites.GetRedSprite(Common::CardRank::King),
          deck.sprites.GetSprite(Common::CardSuit::Hearts), deck.sprites.GetFaceSprite(Common::CardSuit::Spades, Common::CardRank::Ace),
          deck.sprites.GetBlackSprite(Common::CardRank::Ace)})
        EXPECT_TRUE(pictures.count(expected)) << expected;
    for (const auto& child : slot.Children())
        EXPECT_FLOAT_EQ(child->rt.sizeDelta.y, 168.f) << "each card is as tall as the slot";

    // Refilling replaces the old picture; an index past the list leaves the slot empty.
    ShowPickerPicture(slot, lists->cardFaces, 0, &table->cards, false);
    // Two children again, not four, shows that the earlier preview was removed before the new one
    // was added.
    EXPECT_EQ(slot.Children().size(), 2u);
    ShowPickerPicture(slot, lists->cardFaces, 99, &table->cards, false);
    EXPECT_TRUE(slot.Children().empty());
}

TEST(PickerItems, BackKeepsTheCardShapeAndTheTableFillsTheSlot)
{
    const auto lists = PickerLists::Load(PickerLists::PathIn(Designer()));
    ASSERT_TRUE(lists);
    Widget slot("Icon");
    slot.rt.sizeDelta = {216, 168};
    // Backs and backgrounds are shown with no card templates at all, which is why null is passed
    // where the face preview needs the table's cards.
    ShowPickerPicture(slot, lists->cardBacks, 3, nullptr, true);
    ASSERT_EQ(slot.Children().size(), 1u);
    const Widget& back = *slot.Children().front();
    EXPECT_EQ(back.image->picture, "back/3");
    // Width over height must be about 0.714. At the full slot height of 168 that is a width of
    // 120, well short of the slot's 216, so a back stretched to the slot would fail.
    EXPECT_NEAR(back.rt.sizeDelta.x / back.rt.sizeDelta.y, 1.0 / 1.4, 0.01);

    ShowPickerPicture(slot, lists->backgrounds, 8, nullptr, true);
    ASSERT_EQ(slot.Children().size(), 1u);
    EXPECT_EQ(slot.Children().front()->image->picture, "table/8");
    // A right anchor of 1 ties the picture to the slot's right edge, so it follows the slot's
    // width instead of keeping a shape of its own.
    EXPECT_EQ(slot.Children().front()->rt.anchorMax.x, 1.f);
}

} // namespace
} // namespace Tindra::Spider::UI
