// The headless driver's view of the table: the state answer, the names of cards and piles in commands,
// the points where a press reaches them, and when the table counts as at rest.
#include "app/startup/CliSession.h"

#include "app/startup/GameScene.h"
#include "app/startup/SpiderApp.h"
#include "app/startup/TableReport.h"
#include "core/Card.h"
#include "core/Deck.h"
#include "core/EngineFlags.h"
#include "common/model/CardEnums.h"
#include "host/Node.h"
#include "host/Scene.h"
#include "host/Tween.h"
#include "input/CardCreator.h"
#include "scoring/Timer.h"
#include "spider/SpiderCardEngine.h"
#include "ui/UIManagerNew.h"
#include "ui/UIWindow.h"

#include <cmath>

namespace Tindra::Spider {

using Json = nlohmann::ordered_json;

namespace {

std::string Name(auto value)
{
    return std::string(Common::NameOf(value));
}

// The collider's box in world units.
Host::Rect WorldBox(const Host::BoxCollider& collider)
{
    const Host::Node& node = collider.GetNode();
    const Host::Vec3 centre = node.TransformPoint(Host::Vec3(collider.Offset()));
    const Host::Vec3 scale = node.LossyScale();
    const float width = std::abs(collider.Size().x * scale.x), height = std::abs(collider.Size().y * scale.y);
    return {centre.x - width * 0.5f, centre.y - height * 0.5f, width, height};
}

// Of the points of a grid over the box that `accept` takes, the one nearest their centre: the middle of
// the part that shows, so a press lands well inside a card's visible strip.
template <class Accept> std::optional<Host::Vec2> PointInside(const Host::Rect& box, Accept accept)
{
    constexpr int columns = 9, rows = 21;
    std::vector<Host::Vec2> hits;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            const Host::Vec2 at{box.x + box.width * (float(column) + 0.5f) / columns,
                                box.y + box.height * (float(row) + 0.5f) / rows};
            if (accept(at))
                hits.push_back(at);
        }
    if (hits.empty())
        return std::nullopt;
    Host::Vec2 centre{};
    for (const Host::Vec2& hit : hits)
        centre = centre + hit;
    centre = {centre.x / float(hits.size()), centre.y / float(hits.size())};
    const Host::Vec2* best = &hits.front();
    float bestDistance = INFINITY;
    for (const Host::Vec2& hit : hits) {
        const float dx = hit.x - centre.x, dy = hit.y - centre.y;
        if (dx * dx + dy * dy < bestDistance) {
            bestDistance = dx * dx + dy * dy;
            best = &hit;
        }
    }
    return *best;
}

const Host::ITouchInput* TopmostReceiver(Host::Vec2 at)
{
    const Host::BoxCollider* collider = Host::Scene::QueryTopmost(at);
    return collider ? collider->Receiver() : nullptr;
}

} // namespace

Json CliSession::State() const
{
    return TableStateJson(*_app);
}

bool CliSession::AtRest() const
{
    return _backend.PendingEvents() == 0 && IsTableAtRest(*_app);
}

std::vector<std::vector<int>> CliSession::CardPlaces() const
{
    SpiderCardEngine& engine = _app->Game()->Engine();
    std::vector<const Common::Deck*> decks{&engine.Dealer()};
    for (const auto* group : {&engine.FoundationCells(), &engine.TableauCells(), &engine.ExtraDeals()})
        decks.insert(decks.end(), group->begin(), group->end());
    std::vector<std::vector<int>> places;
    places.reserve(decks.size());
    for (const Common::Deck* deck : decks) {
        std::vector<int>& ids = places.emplace_back();
        for (const Common::Card* card : deck->Cards())
            ids.push_back(card->CardId());
    }
    return places;
}

Common::Card* CliSession::FindCard(const Json& id, std::string& error) const
{
    const auto& cards = _app->Game()->Cards().AllCards();
    if (!id.is_number_integer()) {
        error = "a card is named by its id, a whole number";
        return nullptr;
    }
    const int64_t value = id.get<int64_t>();
    if (value < 0 || value >= int64_t(cards.size()) || !cards[size_t(value)]) {
        error = "there is no card " + id.dump();
        return nullptr;
    }
    return cards[size_t(value)];
}

Common::Deck* CliSession::FindPile(const Json& pile, std::string& error) const
{
    if (!pile.is_object()) {
        error = "a pile is {\"type\":...,\"index\":...}";
        return nullptr;
    }
    const auto type = pile.find("type");
    const auto index = pile.find("index");
    std::optional<Common::DeckType> deckType;
    if (type != pile.end() && type->is_string())
        deckType = Common::ParseEnum<Common::DeckType>(type->get<std::string>());
    if (!deckType) {
        // The Spider table's pile types; the model's others never hold a pile here.
        error = (type != pile.end() ? type->dump() + " is not a pile \"type\"" : std::string("a pile needs \"type\"")) +
                " (valid: Dealer, Foundation, Tableau, ExtraDeal)";
        return nullptr;
    }
    int64_t position = 0;
    if (index != pile.end()) {
        if (!index->is_number_integer()) {
            error = "a pile's \"index\" is a whole number";
            return nullptr;
        }
        position = index->get<int64_t>();
    }
    SpiderCardEngine& engine = _app->Game()->Engine();
    Common::Deck* deck = nullptr;
    // The table has one dealer pile, which the engine answers for any index.
    const bool inRange = *deckType == Common::DeckType::Dealer ? position == 0 : position >= 0 && position <= 1000;
    if (inRange)
        deck = engine.GetDeck(Common::DeckModel(*deckType, int(position)));
    if (!deck)
        error = "there is no pile " + pile.dump();
    return deck;
}

std::optional<Host::Vec2> CliSession::CardPressPoint(const Common::Card& card) const
{
    if (!card.GetNode().ActiveInHierarchy())
        return std::nullopt;
    return PointInside(WorldBox(card.Collider()), [&card](Host::Vec2 at) { return TopmostReceiver(at) == &card; });
}

std::optional<Host::Vec2> CliSession::PilePressPoint(const Common::Deck& deck) const
{
    // A player taps a pile where it shows: on its top card, or on its empty frame.
    if (const Common::Card* top = deck.TopCard())
        return CardPressPoint(*top);
    return PointInside(WorldBox(deck.Collider()), [&deck](Host::Vec2 at) { return TopmostReceiver(at) == &deck; });
}

} // namespace Tindra::Spider
