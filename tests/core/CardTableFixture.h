#pragma once
// A small headless card table for the pile, card and move tests: a fresh host (clock at zero, no tweens or
// routines), a temporary data folder for the settings, recorded sounds, and cards and piles made on demand.
// The fixture is also the table a move resolves its piles and cards through.
#include "core/BackView.h"
#include "core/Card.h"
#include "core/CardFace.h"
#include "core/CardSprites.h"
#include "core/CardView.h"
#include "core/Deck.h"
#include "core/EngineFlags.h"
#include "core/IMoveContext.h"
#include "common/model/CardModel.h"
#include "common/model/DeckModel.h"
#include "host/Audio.h"
#include "host/Camera.h"
#include "host/FrameLoop.h"
#include "host/Node.h"
#include "host/SaveFile.h"
#include "host/Screen.h"
#include "host/headless/HeadlessBackend.h"
#include "support/FreshTableHost.h"

#include <gtest/gtest.h>

#include <optional>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace Tindra::Common::Testing {

struct CardDesc
{
    CardSuit suit;
    CardRank rank;
    bool faceDown = false;
};

// The run King (bottom) to Ace (top) of one suit.
inline std::vector<CardDesc> FullRun(CardSuit suit)
{
    std::vector<CardDesc> run;
    for (int rank = int(CardRank::King); rank >= int(CardRank::Ace); --rank)
        run.push_back({suit, CardRank(rank)});
    return run;
}

inline std::vector<CardDesc> FaceDownCards(int count, CardSuit suit = CardSuit::Clubs)
{
    std::vector<CardDesc> cards;
    for (int i = 0; i < count; ++i)
        cards.push_back({suit, CardRank(i % 13), true});
    return cards;
}

inline std::vector<CardDesc> operator+(std::vector<CardDesc> a, const std::vector<CardDesc>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class CardTableTest : public ::testing::Test, public IMoveContext
{
  protected:
    static constexpr float Frame = Host::HeadlessBackend::FrameSeconds;

    void SetUp() override
    {
        _host.emplace("table-core");
        _audio = _host->audio;
    }

    void TearDown() override
    {
        _cards.clear();
        _decks.clear();
        _host.reset();
    }

    static void Frames(int count) { Host::HeadlessBackend::StepFrames(count); }
    static void Seconds(float seconds) { Host::HeadlessBackend::StepSeconds(seconds); }

    // A card dressed like the card creator dresses one: a face with one view of each kind, a dimming
    // overlay and a back. Its id is its position among the fixture's cards.
    Card& MakeCard(CardSuit suit, CardRank rank, bool faceDown = false)
    {
        auto card = std::make_unique<Card>(CardTemplate{}, suit, rank, int(_cards.size()));
        auto face = std::make_unique<CardFace>();
        face->AddView(std::make_unique<FaceView>(CardViewTemplate{{0, 0, 0}, {0.9f, 1.3f}, 0}));
        face->AddView(std::make_unique<RankView>(CardViewTemplate{{-0.35f, 0.55f, 0}, {0.2f, 0.2f}, 1}));
        face->AddView(std::make_unique<SuitView>(CardViewTemplate{{-0.35f, 0.35f, 0}, {0.15f, 0.15f}, 1}));
        face->SetBackground("card/basis/0", {1.0f, 1.4f});
        face->SetSubBackground("card/basis/0", {1.0f, 1.4f});
        face->AddOverlay({1.0f, 1.4f});
        face->Setup(suit, rank, CardSprites::ForStyle("0"), card->SortingOrder() + 2);
        card->SetFace(std::move(face));
        auto back = std::make_unique<BackView>(Host::Vec2{1.0f, 1.4f});
        back->Setup("back/0");
        card->SetBackView(std::move(back));
        card->SetSide(faceDown);
        _cards.push_back(std::move(card));
        return *_cards.back();
    }

    template <class DeckT = Deck>
    DeckT& MakeDeck(DeckType type, int index, float spacerY, float maxCardsSpace, Host::Vec3 position = {})
    {
        DeckTemplate deckTemplate;
        deckTemplate.Name = std::string(NameOf(type)) + std::to_string(index);
        auto deck = std::make_unique<DeckT>(deckTemplate);
        deck->SetType(type);
        deck->SetIndex(index);
        deck->SetCardSpacerY(spacerY);
        deck->SetMaxCardsSpace(maxCardsSpace);
        deck->GetNode().SetPosition(position);
        DeckT& result = *deck;
        _decks.push_back(std::move(deck));
        if (type == DeckType::Tableau)
            _columns.push_back(&result);
        if (type == DeckType::Foundation)
            _foundations.push_back(&result);
        if (type == DeckType::ExtraDeal)
            _stocks.push_back(&result);
        return result;
    }

    // A tableau column as the engine makes one: step -0.5, room 20, columns one unit apart.
    Deck& MakeColumn(int index) { return MakeDeck(DeckType::Tableau, index, -0.5f, 20.f, {float(index), 0, 0}); }

    // Puts new cards on the pile, bottom first, and lays it out at once.
    std::vector<Card*> Fill(Deck& deck, const std::vector<CardDesc>& descs)
    {
        std::vector<Card*> made;
        for (const CardDesc& desc : descs) {
            Card& card = MakeCard(desc.suit, desc.rank, desc.faceDown);
            card.SetDeckWithoutUpdate(&deck);
            made.push_back(&card);
        }
        LayOutAtOnce(deck);
        return made;
    }

    // Lays a pile out and lets every slide and delayed update finish.
    static void LayOutAtOnce(Deck& deck)
    {
        deck.UpdateCards(true);
        Frames(2);
    }

    std::vector<std::string> PlayedSounds() const
    {
        std::vector<std::string> names;
        for (const auto& clip : _audio->Played)
            names.push_back(clip.clip);
        return names;
    }
    int CountSound(const std::string& name) const
    {
        const auto names = PlayedSounds();
        return int(std::count(names.begin(), names.end(), name));
    }

    // --- IMoveContext: the fixture's piles and cards ---
    Deck* GetDeck(const DeckModel& model) override
    {
        for (auto& deck : _decks)
            if (deck->Type() == model.Type() && deck->Index() == model.Index())
                return deck.get();
        return nullptr;
    }
    Card* GetCard(const CardModel& model) override
    {
        return model.Id() >= 0 && model.Id() < int(_cards.size()) ? _cards[size_t(model.Id())].get() : nullptr;
    }
    Deck* GetEmptyFoundationDeck(int skipCount) override
    {
        for (Deck* cell : _foundations)
            if (!cell->HasCards() && skipCount-- == 0)
                return cell;
        return nullptr;
    }
    Deck* GetLastFullFoundationDeck() override
    {
        for (auto it = _foundations.rbegin(); it != _foundations.rend(); ++it)
            if ((*it)->HasCards())
                return *it;
        return nullptr;
    }
    const std::vector<Deck*>& TableauCells() const override { return _columns; }

    std::vector<std::unique_ptr<Card>> _cards;
    std::vector<std::unique_ptr<Deck>> _decks;
    std::vector<Deck*> _columns, _foundations, _stocks;
    std::optional<Tindra::Testing::FreshTableHost> _host;
    std::shared_ptr<Host::RecordingAudioOutput> _audio;
};

// Where a card shows on the table, and what it looks like there: the snapshot that undo must restore.
struct CardPlace
{
    int id;
    DeckType type;
    int deckIndex;
    int position;
    bool faceDown;
    int sortingOrder;
    float x, y;
    // Places are equal within 1e-4 units: float noise of the transform chain is not a difference of place.
    bool operator==(const CardPlace& o) const
    {
        return id == o.id && type == o.type && deckIndex == o.deckIndex && position == o.position &&
               faceDown == o.faceDown && sortingOrder == o.sortingOrder && std::fabs(x - o.x) < 1e-4f &&
               std::fabs(y - o.y) < 1e-4f;
    }
};

inline std::ostream& operator<<(std::ostream& out, const CardPlace& p)
{
    return out << "card " << p.id << " in " << NameOf(p.type) << p.deckIndex << "[" << p.position << "]"
               << (p.faceDown ? " down" : " up") << " order " << p.sortingOrder << " at (" << p.x << ", " << p.y << ")";
}

inline std::vector<CardPlace> Snapshot(const std::vector<std::unique_ptr<Card>>& cards)
{
    std::vector<CardPlace> places;
    for (const auto& card : cards) {
        const Host::Vec3 p = card->GetNode().Position();
        places.push_back({card->CardId(), card->Deck() ? card->Deck()->Type() : DeckType::Free,
                          card->Deck() ? card->Deck()->Index() : -1, card->IndexInDeck(), card->IsFaceDown(),
                          card->SortingOrder(), p.x, p.y});
    }
    return places;
}

} // namespace Tindra::Common::Testing
