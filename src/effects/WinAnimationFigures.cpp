#include "effects/WinAnimationFigures.h"

#include "common/Constants.h"
#include "core/BackView.h"
#include "core/Card.h"
#include "core/Deck.h"
#include "common/model/Shuffler.h"
#include "host/Log.h"
#include "host/Node.h"

#include <algorithm>

namespace Tindra::Common {

using Host::Vec3;

namespace {

// The four cards of the last complete row that the limit leaves room for: the running list fills at this
// many below the maximum, and only Aces join it after that.
constexpr int RowReserve = 4;

void DestroyBackView(Card& card)
{
    card.SetBackView(nullptr);
}

} // namespace

WinAnimationFigures::WinAnimationFigures(WinAnimationFiguresDesign design) : _design(std::move(design)) {}

std::unique_ptr<WinAnimationFigures> WinAnimationFigures::FromFile(const std::filesystem::path& file)
{
    return std::make_unique<WinAnimationFigures>(LoadWinAnimationsDesign(file).value_or(WinAnimationFiguresDesign{}));
}

WinAnimationFigures::~WinAnimationFigures()
{
    KillSequences();
}

void WinAnimationFigures::PlayAnimation(const std::vector<Deck*>& decks, Deck& finishDeck,
                                        std::function<void()> onFinished, std::optional<Vec3>)
{
    KillSequences();
    _finishDeck = &finishDeck;
    _onFinished = std::move(onFinished);
    _cards.clear();
    _notAnimateCards.clear();
    _haveBackView = true;
    _madeBackViews = false;
    _path.clear();

    TakeCards(decks);
    for (Deck* deck : decks)
        deck->UpdateCards(false);
    if (_design.CardBack && !_haveBackView)
        GiveBackViews();

    if (_design.WinAnimations.empty() || _cards.empty()) {
        // Nothing to draw the figure with: the cards land at once.
        Finish();
        return;
    }
    _figureIndex = Shuffler::GetRandomInt(0, int32_t(_design.WinAnimations.size()));
    const Klondike::WinAnimation& figure = _design.WinAnimations[size_t(_figureIndex)];
    for (const Vec3& w : figure.Waypoints)
        _path.push_back({w.x * _design.WayPointsScale, w.y * _design.WayPointsScale + _design.YWayPointsOffset, 0});

    const Vec3 gatherPoint = _path.back();
    const int n = int(_cards.size());
    // Evenly spaced along one run, so that the last card starts as the first finishes its first lap. A
    // single card has no one to space from.
    const float secondsApart = n > 1 ? figure.Duration / float(n - 1) : 0.f;
    for (int i = 0; i < n; ++i)
        StartRun(*_cards[size_t(i)], i, gatherPoint, secondsApart, figure);
}

void WinAnimationFigures::TakeCards(const std::vector<Deck*>& decks)
{
    int limit = _design.MaxCardsCount - RowReserve;
    for (bool tookAny = true; tookAny;) {
        tookAny = false;
        for (Deck* deck : decks) {
            Card* card = deck->TopCard();
            if (!card)
                continue;
            tookAny = true;
            // Whatever moved the card (a layout slide, a flight) must not pull it back to its pile.
            Host::Tweens::KillAll(card->GetNode());
            const bool full = int(_cards.size()) >= limit;
            const bool isAce = card->Rank() == CardRank::Ace;
            const bool runs = !full || isAce;
            card->SetIsVisible(runs);
            deck->RemoveCard(*card);
            card->SetDeck(nullptr);
            card->GetNode().SetParent(&GetNode(), true);
            card->SetIsDragable(false);
            (runs ? _cards : _notAnimateCards).push_back(card);
            if (!full && isAce)
                ++limit;
            if (!card->BackView())
                _haveBackView = false;
        }
    }
}

void WinAnimationFigures::GiveBackViews()
{
    const CardBackTemplate& back = *_design.CardBack;
    for (Card* card : _cards) {
        auto view = std::make_unique<BackView>(back.Size, back.LocalPosition, "Back");
        view->Setup(back.Picture);
        card->SetBackView(std::move(view));
        card->SetIsDimmed(false);
    }
    _madeBackViews = true;
}

void WinAnimationFigures::StartRun(Card& card, int index, Vec3 gatherPoint, float secondsApart,
                                   const Klondike::WinAnimation& figure)
{
    Card* c = &card;
    Host::Node& node = card.GetNode();
    const bool last = index == int(_cards.size()) - 1;
    card.SetSortingOrder(index * Constants::Solitaire::SortingDistance);

    // Owned by the card's node: a card destroyed under a running figure takes its run with it.
    Host::Sequence seq = Host::Tweens::NewSequence(&node);
    seq.InsertCallback(0, [c] { c->Rotate(true, 1.f, true); })
        .Append(Host::Tweens::Scale(node, figure.CardScale, ScaleSeconds))
        .Append(Host::Tweens::Move(node, gatherPoint, GatherSeconds));
    if (!last)
        seq.AppendCallback([c] { c->SetIsVisible(false); });
    seq.AppendInterval(secondsApart * float(index))
        .AppendCallback([c] { c->SetIsVisible(true); })
        .AppendInterval(ShowSeconds)
        .AppendCallback([c] { c->Rotate(false, 1.f, true); })
        .Append(Host::Tweens::Path(node, _path, figure.Duration, true)
                    .SetEase(Host::Ease::Linear)
                    .SetLoops(RunsAroundTheFigure, Host::LoopType::Restart))
        .AppendCallback([c] { c->Rotate(true, 1.f, true); });
    if (!last) {
        seq.AppendInterval(LingerSeconds).AppendCallback([this, c, seq] {
            c->SetIsVisible(false);
            DropSequence(seq);
        });
    } else {
        seq.AppendCallback([this, seq] {
            DropSequence(seq);
            _sequences.clear();
            StartLanding();
        });
    }
    _sequences.push_back(seq);
}

void WinAnimationFigures::StartLanding()
{
    const size_t n = _cards.size();
    for (size_t i = 0; i < n; ++i) {
        Host::Node& node = _cards[i]->GetNode();
        Host::Sequence seq = Host::Tweens::NewSequence(&node);
        seq.Append(Host::Tweens::Scale(node, {1, 1, 1}, ScaleSeconds));
        if (i + 1 < n) {
            seq.AppendCallback([this, seq] { DropSequence(seq); });
        } else {
            seq.AppendCallback([this, seq] {
                DropSequence(seq);
                _sequences.clear();
                Finish();
            });
        }
        _sequences.push_back(seq);
    }
}

void WinAnimationFigures::Complete()
{
    if (_sequences.empty())
        return;
    KillSequences();
    Finish();
}

void WinAnimationFigures::Finish()
{
    // Landing sequences that have not called back yet end here: the cards get their final look below.
    KillSequences();
    Deck* finishDeck = _finishDeck;
    _finishDeck = nullptr;
    for (std::vector<Card*>* list : {&_cards, &_notAnimateCards})
        for (Card* card : *list) {
            card->SetIsVisible(true);
            card->SetSide(true);
            card->GetNode().SetLocalScale({1, 1, 1});
            card->GetNode().SetLocalEulerAngles({});
            card->SetDeckWithoutUpdate(finishDeck);
        }
    if (finishDeck)
        finishDeck->UpdateCards(false);

    // The borrowed backs go before the engine hears of the landing: by then the cards may already be dealt
    // again, and nothing may touch them after the callback.
    if (_madeBackViews) {
        for (Card* card : _cards) {
            card->SetSide(false);
            DestroyBackView(*card);
        }
        for (Card* card : _notAnimateCards) {
            card->SetIsVisible(true);
            card->SetSide(false);
        }
        _madeBackViews = false;
    }
    auto onFinished = std::move(_onFinished);
    _onFinished = nullptr;
    if (onFinished)
        onFinished();
}

void WinAnimationFigures::DropSequence(const Host::Sequence& sequence)
{
    const auto found = std::find(_sequences.begin(), _sequences.end(), sequence);
    if (found != _sequences.end())
        _sequences.erase(found);
}

void WinAnimationFigures::KillSequences()
{
    std::vector<Host::Sequence> running;
    running.swap(_sequences);
    for (Host::Sequence& sequence : running)
        sequence.Kill();
}

} // namespace Tindra::Common
