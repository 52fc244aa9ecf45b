/*
 * Turns the text of the table's layout file into a filled TableLayoutDesign, or into no result
 * plus one message. The JSON library builds a tree first, then one reader per section walks it and
 * copies values into plain structs, through small helpers that check presence, type and range. The
 * helpers carry a path such as $.decks[2].type along with the value, so a problem can be named
 * where it sits. The first problem throws, which abandons the whole design, and
 * ParseTableLayoutDesign turns that into the message. Optional keys mostly keep the defaults that
 * the design structs already hold.
 */
#include "input/TableLayoutDesign.h"

#include "common/model/CardIndex.h"
#include "common/model/EnumNames.h"
#include "common/model/SettingsEnums.h"
#include "host/Log.h"
#include "host/ReadFile.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <map>

namespace Tindra::Common {

namespace {

using nlohmann::json;

// Thrown inside the parser only, caught at its entry: the message names the entry by its path.
struct DesignError
{
    // Holds the path, a colon and the problem, as in: $.camera.verticalSize: expected a number.
    std::string message;
};

// Being noreturn, it lets callers use a value right after the check without an else branch, and
// ReadCamera rely on a mode having been chosen. Call it only below the try block in
// ParseTableLayoutDesign, which is where DesignError is caught.
[[noreturn]] void Fail(const std::string& path, const std::string& what)
{
    throw DesignError{path + ": " + what};
}

// Answers null only when the key is absent. A key written with a JSON null is found, so the
// optional readers below reject it as the wrong type instead of using their fallback. The pointer
// leads into the parsed tree and is valid only as long as that tree lives.
const json* Find(const json& object, const char* key)
{
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// The path passed in is that of the enclosing object, because a missing key has no place of its
// own: the message reads $.card: missing "size".
const json& Require(const json& object, const std::string& path, const char* key)
{
    const json* value = Find(object, key);
    if (!value)
        Fail(path, std::string("missing \"") + key + "\"");
    return *value;
}

// A missing key is reported at the parent's path, a value of the wrong type at its own, so the two
// mistakes read differently: $: missing "camera" against $.camera: expected an object.
const json& RequireObject(const json& object, const std::string& path, const char* key)
{
    const json& value = Require(object, path, key);
    if (!value.is_object())
        Fail(path + "." + key, "expected an object");
    return value;
}

// Checks only that the value is an array. An empty one passes, so callers that need a certain
// length or element type test that themselves.
const json& RequireArray(const json& object, const std::string& path, const char* key)
{
    const json& value = Require(object, path, key);
    if (!value.is_array())
        Fail(path + "." + key, "expected an array");
    return value;
}

// Accepts whole numbers as well as fractions, since JSON does not separate 1 from 1.0 for a
// reader. The limit of one million either way is inclusive and is tested on the double, before
// narrowing to float.
float AsFloat(const json& value, const std::string& path)
{
    if (!value.is_number())
        Fail(path, "expected a number");
    const double d = value.get<double>();
    // The finite test is needed beside the range test, because a NaN compares false with
    // everything and would slip past the limit.
    if (!std::isfinite(d) || std::fabs(d) > 1e6)
        Fail(path, "number out of range");
    return float(d);
}

// The fallback is returned as it is, without the range check. A key that is present but wrong
// fails instead of falling back, so a typing mistake in a value does not go unnoticed.
float OptFloat(const json& object, const std::string& path, const char* key, float fallback)
{
    const json* value = Find(object, key);
    return value ? AsFloat(*value, path + "." + key) : fallback;
}

float ReqFloat(const json& object, const std::string& path, const char* key)
{
    return AsFloat(Require(object, path, key), path + "." + key);
}

// Stricter than AsFloat about the type: 3.0 is stored as a floating value by the JSON library and
// is refused here, while 3 passes.
int OptInt(const json& object, const std::string& path, const char* key, int fallback)
{
    const json* value = Find(object, key);
    if (!value)
        return fallback;
    if (!value->is_number_integer())
        Fail(path + "." + key, "expected an integer");
    // Read as 64 bits so that the range can be tested before the value is narrowed to int.
    const auto i = value->get<int64_t>();
    if (i < -1000000 || i > 1000000)
        Fail(path + "." + key, "integer out of range");
    return int(i);
}

// Only the JSON words true and false are taken; 0, 1 and "true" fail.
bool OptBool(const json& object, const std::string& path, const char* key, bool fallback)
{
    const json* value = Find(object, key);
    if (!value)
        return fallback;
    if (!value->is_boolean())
        Fail(path + "." + key, "expected true or false");
    return value->get<bool>();
}

std::string AsString(const json& value, const std::string& path)
{
    if (!value.is_string())
        Fail(path, "expected a text");
    return value.get<std::string>();
}

// The fallback is taken by value so that it can be moved into the result when the key is absent.
std::string OptString(const json& object, const std::string& path, const char* key, std::string fallback)
{
    const json* value = Find(object, key);
    return value ? AsString(*value, path + "." + key) : std::move(fallback);
}

// Demands exactly count elements, neither fewer nor more, so callers may index the result up to
// count - 1 without a check. A bad element is named by its index, for example $.card.size[1].
std::vector<float> Numbers(const json& value, const std::string& path, size_t count)
{
    if (!value.is_array() || value.size() != count)
        Fail(path, "expected " + std::to_string(count) + " numbers");
    std::vector<float> out;
    for (size_t i = 0; i < count; ++i)
        out.push_back(AsFloat(value[i], path + "[" + std::to_string(i) + "]"));
    return out;
}

Host::Vec2 AsVec2(const json& value, const std::string& path)
{
    const auto n = Numbers(value, path, 2);
    return {n[0], n[1]};
}

Host::Vec2 OptVec2(const json& object, const std::string& path, const char* key, Host::Vec2 fallback)
{
    const json* value = Find(object, key);
    return value ? AsVec2(*value, path + "." + key) : fallback;
}

Host::Vec3 OptVec3(const json& object, const std::string& path, const char* key, Host::Vec3 fallback)
{
    const json* value = Find(object, key);
    if (!value)
        return fallback;
    const auto n = Numbers(*value, path + "." + key, 3);
    return {n[0], n[1], n[2]};
}

// All four components must be written out; a colour given as three numbers fails rather than
// getting a default for the fourth.
Host::Color OptColor(const json& object, const std::string& path, const char* key, Host::Color fallback)
{
    const json* value = Find(object, key);
    if (!value)
        return fallback;
    const auto n = Numbers(*value, path + "." + key, 4);
    return {n[0], n[1], n[2], n[3]};
}

// E cannot be deduced from the arguments, so callers name it, as in AsEnum<DeckType>. An unknown
// name is an error and never falls back to some first value.
template <class E> E AsEnum(const json& value, const std::string& path)
{
    const std::string name = AsString(value, path);
    const auto parsed = ParseEnum<E>(name);
    if (!parsed)
        Fail(path, "unknown name \"" + name + "\"");
    return *parsed;
}

// Reads a list whose positions stand for the values of a setting. The length must match exactly,
// so adding a value to the setting's enum without adding a picture to the file makes the whole
// design fail to load. With five values and four pictures under cardBacks the message is:
// $.cardBacks: expected 5 pictures, one per card back setting.
std::vector<std::string> PictureList(const json& object, const std::string& path, const char* key, size_t expectedCount,
                                     const char* countMeaning)
{
    const json& list = RequireArray(object, path, key);
    const std::string listPath = path + "." + key;
    if (list.size() != expectedCount)
        Fail(listPath, "expected " + std::to_string(expectedCount) + " pictures, one per " + countMeaning);
    std::vector<std::string> out;
    for (size_t i = 0; i < list.size(); ++i)
        out.push_back(AsString(list[i], listPath + "[" + std::to_string(i) + "]"));
    return out;
}

// --- sections ---------------------------------------------------------------------------------------

CameraFit::Design ReadCamera(const json& root)
{
    const json& camera = RequireObject(root, "$", "camera");
    const std::string path = "$.camera";
    CameraFit::Design design;
    // The mode is compared with exact spellings, case included, and has no default.
    const std::string mode = AsString(Require(camera, path, "mode"), path + ".mode");
    if (mode == "FixedHeight")
        design.mode = CameraFit::Mode::FixedHeight;
    else if (mode == "FixedWidth")
        design.mode = CameraFit::Mode::FixedWidth;
    else if (mode == "Dynamic")
        design.mode = CameraFit::Mode::Dynamic;
    else
        Fail(path + ".mode", "expected FixedHeight, FixedWidth or Dynamic");
    // Both sizes are required whichever mode is chosen, so a file can switch modes without other
    // edits.
    design.verticalSize = ReqFloat(camera, path, "verticalSize");
    design.horizontalSize = ReqFloat(camera, path, "horizontalSize");
    if (!(design.verticalSize > 0) || !(design.horizontalSize > 0))
        Fail(path, "the sizes must be above 0");
    return design;
}

// Only startPos is required. Spacing falls back to a value-initialised vector and the four flags
// to false, so a short entry describes a pile at a plain position.
LayoutParam ReadLayoutParam(const json& object, const std::string& path)
{
    if (!object.is_object())
        Fail(path, "expected an object");
    LayoutParam param;
    param.StartPos = AsVec2(Require(object, path, "startPos"), path + ".startPos");
    param.Spacing = OptVec2(object, path, "spacing", {});
    param.IsXRelative = OptBool(object, path, "isXRelative", false);
    param.IsYRelative = OptBool(object, path, "isYRelative", false);
    param.IsIgnoreYOffset = OptBool(object, path, "isIgnoreYOffset", false);
    param.IsYFromCenter = OptBool(object, path, "isYFromCenter", false);
    return param;
}

DeckPositionDesign ReadDecks(const json& root)
{
    DeckPositionDesign design;
    // These two offsets belong to the table as a whole, not to one pile, which is why they come
    // from their own object next to the decks list.
    const json& mirror = RequireObject(root, "$", "mirrorOffsetX");
    design.portraitMirrorOffsetX = ReqFloat(mirror, "$.mirrorOffsetX", "portrait");
    design.landscapeMirrorOffsetX = ReqFloat(mirror, "$.mirrorOffsetX", "landscape");

    const json& decks = RequireArray(root, "$", "decks");
    for (size_t i = 0; i < decks.size(); ++i) {
        const std::string path = "$.decks[" + std::to_string(i) + "]";
        const json& entry = decks[i];
        if (!entry.is_object())
            Fail(path, "expected an object");
        const auto type = AsEnum<DeckType>(Require(entry, path, "type"), path + ".type");
        // A kind may appear once, since a second entry would leave it open which layout counts.
        // The scan compares against the entries accepted so far, so the message points at the
        // later of the two. Kinds that are absent from the list are not reported.
        for (const DeckLayoutParam& earlier : design.deckLayoutParams) {
            if (earlier.Type() == type)
                Fail(path + ".type", "pile kind " + std::string(NameOf(type)) + " is laid out twice");
        }
        // All three layouts are required for each pile. They share one type, so swapping two
        // arguments would still compile; keep the order landscape, portrait, tablet landscape.
        design.deckLayoutParams.emplace_back(
            type, ReadLayoutParam(Require(entry, path, "landscape"), path + ".landscape"),
            ReadLayoutParam(Require(entry, path, "portrait"), path + ".portrait"),
            ReadLayoutParam(Require(entry, path, "tabletLandscape"), path + ".tabletLandscape"));
    }
    return design;
}

TouchInputDesign ReadTouchInput(const json& root)
{
    TouchInputDesign design;
    // The whole section may be left out, in which case the defaults of TouchInputDesign stand. If
    // it is present it must be an object, and each key in it is still optional.
    const json* touch = Find(root, "touchInput");
    if (!touch)
        return design;
    const std::string path = "$.touchInput";
    if (!touch->is_object())
        Fail(path, "expected an object");
    design.clickToBackSize = OptFloat(*touch, path, "clickToBackSize", design.clickToBackSize);
    design.clickToBackSizeLandscape =
        OptFloat(*touch, path, "clickToBackSizeLandscape", design.clickToBackSizeLandscape);
    // The key is spelled this way in the file too. Correcting only one side would make the setting
    // silently fall back to its default.
    design.chechTouchUpAtTheSameObject =
        OptBool(*touch, path, "chechTouchUpAtTheSameObject", design.chechTouchUpAtTheSameObject);
    return design;
}

CardFaceTemplate ReadFaceTemplate(const json& object, const std::string& path)
{
    if (!object.is_object())
        Fail(path, "expected an object");
    CardFaceTemplate faceTemplate;
    // The parts key must be there, though its list may be empty. Parts keep the order of the file.
    const json& parts = RequireArray(object, path, "parts");
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string partPath = path + ".parts[" + std::to_string(i) + "]";
        const json& part = parts[i];
        if (!part.is_object())
            Fail(partPath, "expected an object");
        CardFacePartTemplate out;
        const std::string kind = AsString(Require(part, partPath, "kind"), partPath + ".kind");
        if (kind == "Face")
            out.kind = CardViewKind::Face;
        else if (kind == "Rank")
            out.kind = CardViewKind::Rank;
        else if (kind == "Suit")
            out.kind = CardViewKind::Suit;
        else
            Fail(partPath + ".kind", "expected Face, Rank or Suit");
        // The file gives a part's position as two numbers; a third one would be refused by the
        // length check in Numbers.
        out.view.LocalPosition = Host::Vec3(OptVec2(part, partPath, "localPosition", {}));
        out.view.Size = OptVec2(part, partPath, "size", out.view.Size);
        out.view.StartSortingOrder = OptInt(part, partPath, "startSortingOrder", 0);
        faceTemplate.parts.push_back(out);
    }
    faceTemplate.background = OptString(object, path, "background", "");
    faceTemplate.backgroundSize = OptVec2(object, path, "backgroundSize", {});
    faceTemplate.subBackground = OptString(object, path, "subBackground", "");
    faceTemplate.subBackgroundSize = OptVec2(object, path, "subBackgroundSize", {});
    return faceTemplate;
}

CardCreatorDesign ReadCards(const json& root)
{
    CardCreatorDesign design;
    const json& card = RequireObject(root, "$", "card");
    const std::string path = "$.card";
    // Read before the back and the overlay, because both take the card's size when they give none
    // of their own.
    design.cardTemplate.Size = AsVec2(Require(card, path, "size"), path + ".size");
    design.cardTemplate.BasisPicture = OptString(card, path, "basisPicture", design.cardTemplate.BasisPicture);
    design.cardTemplate.ColliderPriority = OptInt(card, path, "colliderPriority", design.cardTemplate.ColliderPriority);
    if (const json* back = Find(card, "back")) {
        design.backTemplate.size = OptVec2(*back, path + ".back", "size", design.cardTemplate.Size);
        design.backTemplate.localPosition = OptVec3(*back, path + ".back", "localPosition", {});
    } else {
        // Without a back section the back still has to cover the card, so the size is set here as
        // well as in the branch above.
        design.backTemplate.size = design.cardTemplate.Size;
    }
    // This switch is independent of the overlay section: the overlay's template is filled either
    // way, so turning the switch on needs no further data.
    design.isAddOverlay = OptBool(card, path, "addOverlay", design.isAddOverlay);
    if (const json* overlay = Find(card, "overlay")) {
        design.overlayTemplate.size = OptVec2(*overlay, path + ".overlay", "size", design.cardTemplate.Size);
        design.overlayTemplate.picture =
            OptString(*overlay, path + ".overlay", "picture", design.overlayTemplate.picture);
        design.overlayTemplate.tint = OptColor(*overlay, path + ".overlay", "tint", design.overlayTemplate.tint);
    } else {
        design.overlayTemplate.size = design.cardTemplate.Size;
    }

    // The templates are read first and kept by name, as the styles below refer to them by that
    // name. The map lives only during this call; the decks get copies.
    std::map<std::string, CardFaceTemplate> templates;
    const json& templatesJson = RequireObject(root, "$", "faceTemplates");
    for (const auto& [name, value] : templatesJson.items())
        templates.emplace(name, ReadFaceTemplate(value, "$.faceTemplates." + name));

    const json& styles = RequireArray(root, "$", "faceStyles");
    const size_t styleCount = size_t(EnumCount<CardFaceType>());
    // Styles are matched to the card face setting by position, so their order in the file matters
    // and their number must equal the number of setting values.
    if (styles.size() != styleCount)
        Fail("$.faceStyles", "expected " + std::to_string(styleCount) + " styles, one per card face setting");
    for (size_t i = 0; i < styles.size(); ++i) {
        const std::string stylePath = "$.faceStyles[" + std::to_string(i) + "]";
        const json& style = styles[i];
        if (!style.is_object())
            Fail(stylePath, "expected an object");
        CardDeck deck;
        deck.sprites = CardSprites::ForStyle(AsString(Require(style, stylePath, "style"), stylePath + ".style"));
        deck.basisPicture = OptString(style, stylePath, "basisPicture", "");
        const std::string templateName =
            AsString(Require(style, stylePath, "faceTemplate"), stylePath + ".faceTemplate");
        // A plain lookup rather than operator[], which would insert an empty template for a
        // misspelt name and hide the mistake.
        const auto it = templates.find(templateName);
        if (it == templates.end())
            Fail(stylePath + ".faceTemplate", "no face template named \"" + templateName + "\"");
        // Every face of the deck starts from the same template. Because it is copied, several
        // styles can name one template without sharing state.
        deck.faces.fill(it->second);
        design.cardDecks.push_back(std::move(deck));
    }

    design.cardBackSprites =
        PictureList(root, "$", "cardBacks", size_t(EnumCount<CardBackType>()), "card back setting");
    return design;
}

// The key serves as the name in the file, as part of the error path and as the default pile name,
// so an entry for "stock" that gives no name is called stock.
DeckTemplate ReadDeckTemplate(const json& piles, const char* key)
{
    const std::string path = std::string("$.piles.") + key;
    const json& object = RequireObject(piles, "$.piles", key);
    DeckTemplate t;
    t.Name = OptString(object, path, "name", key);
    // From here on each fallback is the field's own current value, so the defaults are kept in
    // DeckTemplate alone and need no second copy here.
    t.Size = OptVec2(object, path, "size", t.Size);
    t.FramePicture = OptString(object, path, "framePicture", t.FramePicture);
    t.HighlightPicture = OptString(object, path, "highlightPicture", t.HighlightPicture);
    t.HighlightSize = OptVec2(object, path, "highlightSize", t.HighlightSize);
    t.FrameSortingOrder = OptInt(object, path, "frameSortingOrder", t.FrameSortingOrder);
    t.FaceDownCardSpacerY = OptFloat(object, path, "faceDownCardSpacerY", t.FaceDownCardSpacerY);
    t.DimmedCompressCardSpacerY = OptFloat(object, path, "dimmedCompressCardSpacerY", t.DimmedCompressCardSpacerY);
    return t;
}

TableLayoutDesign::Engine ReadEngine(const json& root)
{
    TableLayoutDesign::Engine engine;
    const json& object = RequireObject(root, "$", "engine");
    const std::string path = "$.engine";
    engine.foundationCellsCount = OptInt(object, path, "foundationCellsCount", engine.foundationCellsCount);
    engine.tableauCellsCount = OptInt(object, path, "tableauCellsCount", engine.tableauCellsCount);
    // Zero piles is allowed and 64 is the last accepted count. The test runs after defaults are
    // applied, so it covers both sources.
    if (engine.foundationCellsCount < 0 || engine.foundationCellsCount > 64 || engine.tableauCellsCount < 0 ||
        engine.tableauCellsCount > 64)
        Fail(path, "pile counts must lie between 0 and 64");
    engine.playStackVerticalSpace = OptFloat(object, path, "playStackVerticalSpace", engine.playStackVerticalSpace);
    engine.playMinVerticalSpace = OptFloat(object, path, "playMinVerticalSpace", engine.playMinVerticalSpace);
    engine.bottomStackOffset = OptFloat(object, path, "bottomStackOffset", engine.bottomStackOffset);
    if (const json* hint = Find(object, "hintHighlight")) {
        engine.hintHighlightPicture = OptString(*hint, path + ".hintHighlight", "picture", engine.hintHighlightPicture);
        engine.hintHighlightSize = OptVec2(*hint, path + ".hintHighlight", "size", engine.hintHighlightSize);
    }
    if (const json* holder = Find(object, "foundationPlaceHolder")) {
        const std::string holderPath = path + ".foundationPlaceHolder";
        engine.foundationPlaceHolderPicture =
            OptString(*holder, holderPath, "picture", engine.foundationPlaceHolderPicture);
        engine.foundationPlaceHolderSize = OptVec2(*holder, holderPath, "size", engine.foundationPlaceHolderSize);
    }
    engine.foundationSpiderLandscapeScale =
        OptFloat(object, path, "foundationSpiderLandscapeScale", engine.foundationSpiderLandscapeScale);
    engine.foundationSpiderPortraitScale =
        OptFloat(object, path, "foundationSpiderPortraitScale", engine.foundationSpiderPortraitScale);

    // Unlike the other engine values the deal order has no default, and a file without it is
    // refused.
    const json& order = RequireArray(object, path, "defaultDealOrder");
    for (size_t i = 0; i < order.size(); ++i) {
        if (!order[i].is_number_integer())
            Fail(path + ".defaultDealOrder[" + std::to_string(i) + "]", "expected a card index");
        // Values outside 0 to 1000 become -1 before narrowing to 32 bits. Otherwise 4294967296
        // would wrap to 0 and pass for a real card index.
        const auto value = order[i].get<int64_t>();
        engine.defaultDealOrder.push_back(value < 0 || value > 1000 ? -1 : int32_t(value));
    }
    // Judges the list as a whole, since a repeated or lacking card cannot be pinned to one
    // element. An index such as 2000, stored as -1 above, is therefore also reported here without
    // its position.
    if (!IsValidDealOrder(engine.defaultDealOrder))
        Fail(path + ".defaultDealOrder", "expected 104 card indexes holding each of 0..51 twice");
    return engine;
}

} // namespace

// The error text is written only on failure, so a caller should look at it only when no design
// came back. A design is returned complete or not at all.
std::optional<TableLayoutDesign> ParseTableLayoutDesign(std::string_view jsonText, std::string* error)
{
    // The last argument turns off parse exceptions: malformed text yields a discarded value,
    // tested next. An array or a bare number is valid JSON but is refused there too, as the
    // readers need named sections.
    const json root = json::parse(jsonText.begin(), jsonText.end(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        if (error)
            *error = "not a JSON object";
        return std::nullopt;
    }
    // Sections are read in this fixed order and the first failure ends the reading, so a file with
    // several mistakes reveals them one at a time.
    try {
        TableLayoutDesign design;
        design.camera = ReadCamera(root);
        design.decks = ReadDecks(root);
        design.touchInput = ReadTouchInput(root);
        design.cards = ReadCards(root);
        design.background.tiles =
            PictureList(root, "$", "backgrounds", size_t(EnumCount<BackgroundType>()), "background setting");
        const json& piles = RequireObject(root, "$", "piles");
        design.piles.column = ReadDeckTemplate(piles, "column");
        design.piles.cell = ReadDeckTemplate(piles, "cell");
        design.piles.dealer = ReadDeckTemplate(piles, "dealer");
        design.piles.stock = ReadDeckTemplate(piles, "stock");
        design.engine = ReadEngine(root);
        return design;
    } catch (const DesignError& e) {
        // DesignError does not derive from std::exception, so it needs its own handler beside the
        // one for the JSON library's exceptions.
        if (error)
            *error = e.message;
    } catch (const json::exception& e) {
        if (error)
            *error = e.what();
    }
    return std::nullopt;
}

// Adds the file access and the logging around the parser. An unreadable file and an unusable one
// both give no result, and the log line tells them apart.
std::optional<TableLayoutDesign> LoadTableLayoutDesign(const std::filesystem::path& file)
{
    const auto text = Host::ReadWholeFile(file);
    if (!text) {
        Host::Log::Error("Table layout: cannot read " + file.string() + "; the table has no layout");
        return std::nullopt;
    }
    // Given to the parser so that the log can name the faulty entry together with the file.
    std::string error;
    auto design = ParseTableLayoutDesign(*text, &error);
    if (!design)
        Host::Log::Error("Table layout: " + file.string() + " is not usable (" + error + "); the table has no layout");
    return design;
}

// Only builds the path from a folder fixed at build time; whether the file exists shows when it is
// loaded.
std::filesystem::path DefaultTableLayoutFile()
{
    return std::filesystem::path(SPIDER_ASSETS_DIR) / "designer" / "layout.json";
}

} // namespace Tindra::Common
