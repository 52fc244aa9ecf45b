/*
 * Reads the lists of selectable card faces, card backs and table backgrounds from JSON, and draws
 * one entry of a list into a widget slot. Load hands the file's text to Parse, which yields all
 * three lists or none, with the first problem reported as text. ShowPickerPicture empties the slot
 * and refills it from one entry: a single picture for backs and backgrounds, or two cards composed
 * from the deck data for face styles. A face style finds its deck by position alone, so cardFaces
 * must keep the order of cardDecks.
 */
#include "spider/ui/PickerItems.h"

#include "host/ReadFile.h"
#include "input/CardCreator.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace Tindra::Spider::UI {

using Json = nlohmann::json;
using Host::Vec2;
using Tindra::UI::PickerItem;
using Tindra::UI::PickerSettings;
using Tindra::UI::Widget;
using Tindra::UI::WidgetKind;

namespace {

// Stops at the first bad entry and drops the whole list. With faceStyles set, no icon is asked
// for, since those entries are drawn from deck data.
std::optional<PickerSettings> ParseList(const Json& j, const char* key, bool faceStyles, std::string* error)
{
    // The key is glued straight to the text, so messages read as a path into the JSON, such as
    // "cardBacks[2].icon: a picture id".
    auto fail = [&](const std::string& what) -> std::optional<PickerSettings> {
        if (error)
            *error = std::string(key) + what;
        return std::nullopt;
    };
    if (!j.contains(key) || !j[key].is_array() || j[key].empty())
        return fail(": a non-empty array of items");
    PickerSettings settings;
    settings.faceStyles = faceStyles;
    const std::string aspectKey = std::string(key) + "Aspect";
    if (j.contains(aspectKey)) {
        if (!j[aspectKey].is_number() || j[aspectKey].get<float>() < 0)
            return fail("Aspect: a width-over-height ratio, 0 or more");
        settings.aspect = j[aspectKey].get<float>();
    }
    for (size_t i = 0; i < j[key].size(); ++i) {
        const Json& e = j[key][i];
        const std::string at = "[" + std::to_string(i) + "]";
        // The object test comes first because value() throws on anything else. The null default
        // sends a missing key and a wrong type down the same error path.
        if (!e.is_object() || !e.value("name", Json()).is_string() || !e.value("term", Json()).is_string())
            return fail(at + ": an object with \"name\" and \"term\" strings");
        PickerItem item;
        item.name = e["name"].get<std::string>();
        item.term = e["term"].get<std::string>();
        item.index = int(i);
        if (!faceStyles) {
            if (!e.value("icon", Json()).is_string())
                return fail(at + ".icon: a picture id");
            item.icon = e["icon"].get<std::string>();
            item.settingsIcon = e.value("settingsIcon", item.icon);
        }
        settings.items.push_back(std::move(item));
    }
    return settings;
}

// The anchors are fractions of the parent, and the zero sizeDelta makes the image fill exactly the
// rectangle between them, so it scales with the parent.
Widget& AddImage(Widget& parent, const std::string& name, const std::string& picture, Vec2 anchorMin, Vec2 anchorMax)
{
    Widget& w = parent.Add(name, WidgetKind::Image);
    w.rt.anchorMin = anchorMin;
    w.rt.anchorMax = anchorMax;
    w.rt.sizeDelta = {};
    w.rt.anchoredPosition = {};
    Tindra::UI::ImagePart image;
    image.picture = picture;
    image.color = {1, 1, 1, 1};
    image.sliced = false; // the art paints each card part at the size it is drawn
    w.image = image;
    return w;
}

// One card of the style, as the table builds it: the basis, then every part of the rank's face template at
// its place on the card (world units, y up, from the card's centre).
void AddCard(Widget& slot, const std::string& name, const Common::CardCreatorDesign& cards,
             const Common::CardDeck& deck, Common::CardSuit suit, Common::CardRank rank, Vec2 size, Vec2 centre)
{
    Widget& card = slot.Add(name);
    card.rt.sizeDelta = size;
    card.rt.anchoredPosition = centre;
    const Vec2 cardSize = cards.cardTemplate.Size;
    auto place = [&](const std::string& part, const std::string& picture, Vec2 at, Vec2 partSize) {
        if (picture.empty())
            return;
        // Turns a centre-based place into 0..1 anchors. On a card 2 wide, a part 1 wide at x = 0.5
        // runs from 0.5 + 0 / 2 = 0.5 to 0.5 + 1 / 2 = 1, the right half.
        const Vec2 lo{0.5f + (at.x - partSize.x / 2) / cardSize.x, 0.5f + (at.y - partSize.y / 2) / cardSize.y};
        const Vec2 hi{0.5f + (at.x + partSize.x / 2) / cardSize.x, 0.5f + (at.y + partSize.y / 2) / cardSize.y};
        AddImage(card, part, picture, lo, hi);
    };
    place("Basis", deck.basisPicture.empty() ? cards.cardTemplate.BasisPicture : deck.basisPicture, {}, cardSize);
    const Common::CardFaceTemplate& face = deck.faces[size_t(rank)];
    place("Background", face.background, {}, face.backgroundSize);
    place("SubBackground", face.subBackground, {}, face.subBackgroundSize);
    const bool red = suit == Common::CardSuit::Hearts || suit == Common::CardSuit::Diamonds;
    int n = 0;
    for (const Common::CardFacePartTemplate& part : face.parts) {
        // Stays empty for a kind not handled below, and place() then adds no widget.
        std::string picture;
        switch (part.kind) {
        case Common::CardViewKind::Face:
            picture = deck.sprites.GetFaceSprite(suit, rank);
            break;
        case Common::CardViewKind::Rank:
            picture = red ? deck.sprites.GetRedSprite(rank) : deck.sprites.GetBlackSprite(rank);
            break;
        case Common::CardViewKind::Suit:
            picture = deck.sprites.GetSprite(suit);
            break;
        }
        // n advances even when the picture is empty, so a part's name keeps its index in the
        // template.
        place("Part" + std::to_string(n++), picture, {part.view.LocalPosition.x, part.view.LocalPosition.y},
              part.view.Size);
    }
}

} // namespace

std::optional<PickerLists> PickerLists::Parse(const std::string& jsonText, std::string* error)
{
    // The false turns exceptions off: malformed text comes back as a discarded value, tested next.
    const Json j = Json::parse(jsonText, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        if (error)
            *error = "not a JSON object";
        return std::nullopt;
    }
    PickerLists lists;
    // Each list is parsed only if the one before it succeeded, so error keeps the first failure
    // and testing tables alone covers all three.
    auto faces = ParseList(j, "cardFaces", true, error);
    auto backs = faces ? ParseList(j, "cardBacks", false, error) : std::nullopt;
    auto tables = backs ? ParseList(j, "backgrounds", false, error) : std::nullopt;
    if (!tables)
        return std::nullopt;
    lists.cardFaces = std::move(*faces);
    lists.cardBacks = std::move(*backs);
    lists.backgrounds = std::move(*tables);
    return lists;
}

std::optional<PickerLists> PickerLists::Load(const std::filesystem::path& file, std::string* error)
{
    const auto text = Host::ReadWholeFile(file);
    if (!text) {
        if (error)
            *error = file.filename().string() + ": cannot be read";
        return std::nullopt;
    }
    // Collected locally so that the file name can be put in front; on success the caller's error
    // is left untouched.
    std::string why;
    auto lists = Parse(*text, &why);
    if (!lists && error)
        *error = file.filename().string() + ": " + why;
    return lists;
}

std::filesystem::path PickerLists::PathIn(const std::filesystem::path& designerFolder)
{
    return designerFolder / "pickers.json";
}

void ShowPickerPicture(Widget& slot, const PickerSettings& settings, int index, const Common::CardCreatorDesign* cards,
                       bool forSettings)
{
    // Clearing comes before the index check, so an index out of range leaves an empty slot, not
    // the previous picture.
    while (!slot.Children().empty())
        slot.Remove(*slot.Children().back());
    if (index < 0 || index >= int(settings.items.size()))
        return;
    const PickerItem& item = settings.items[size_t(index)];
    if (!settings.faceStyles) {
        Widget& picture = AddImage(slot, "Picture", forSettings ? item.settingsIcon : item.icon, {0, 0}, {1, 1});
        if (settings.aspect > 0) {
            // As tall as the slot, centred, at the picture's own proportions.
            const float h = slot.rt.sizeDelta.y;
            // With both anchors at one point, sizeDelta is the size itself: a slot 100 high with
            // aspect 0.7 gives 70 by 100.
            picture.rt.anchorMin = picture.rt.anchorMax = {0.5f, 0.5f};
            picture.rt.sizeDelta = {h * settings.aspect, h};
        }
        return;
    }
    if (!cards || index >= int(cards->cardDecks.size()))
        return;
    const Common::CardDeck& deck = cards->cardDecks[size_t(index)];
    // Two cards as tall as the slot, fanned as wide as it allows (the second covers at least a fifth of
    // the first): a court figure, a corner index in each colour and the ace's large suit all show.
    const float h = slot.rt.sizeDelta.y;
    const Vec2 size{h * cards->cardTemplate.Size.x / cards->cardTemplate.Size.y, h};
    // For a card 70 wide in a slot 110 wide, 110 - 70 = 40 lies between 38.5 and 56 and is used. A
    // slot 100 wide would give 30, so the lower limit of 38.5 holds.
    const float step = std::max(size.x * 0.55f, std::min(size.x * 0.8f, slot.rt.sizeDelta.x - size.x));
    // Half a step to either side keeps the pair centred: with step 40 and width 70 it spans -55 to
    // 55. The front card is added second to lie on top.
    AddCard(slot, "Back", *cards, deck, Common::CardSuit::Hearts, Common::CardRank::King, size, {-step / 2, 0});
    AddCard(slot, "Front", *cards, deck, Common::CardSuit::Spades, Common::CardRank::Ace, size, {step / 2, 0});
}

} // namespace Tindra::Spider::UI
