// A stand-in for the game's window program: it opens the SDL window and lays out a few generated cards on
// the table, so that `make run` shows the backend at work (click a card to flip it). The real start-up
// composition replaces this file once it exists.
#include "host/Audio.h"
#include "host/Camera.h"
#include "host/FrameLoop.h"
#include "host/Input.h"
#include "host/Log.h"
#include "host/Node.h"
#include "host/Scene.h"
#include "host/Tween.h"
#include "host/sdl/SdlAudioOutput.h"
#include "host/sdl/SdlBackend.h"
#include "host/sdl/SoundSynth.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Tindra::Host;

namespace {

// One card built the way the table builds them: a basis that carries the back, the face parts and the
// dimming overlay as child sprites.
struct DemoCard
{
    std::unique_ptr<Node> root;
    std::vector<std::unique_ptr<Node>> parts;
    Sprite* back = nullptr;
    std::vector<Sprite*> face;
    bool faceDown = false;

    DemoCard(int style, int suit, int rank, Vec3 position, int order, int backIndex)
    {
        root = std::make_unique<Node>("Card");
        root->SetLocalPosition(position);
        Sprite& basis = root->AddSprite();
        basis.PictureId = "card/basis/" + std::to_string(style);
        basis.Size = {1.0f, 1.4f};
        basis.SortingOrder = order;
        root->AddCollider().Size = {1.0f, 1.4f};
        const std::string st = std::to_string(style);
        const bool red = suit < 2;
        back = &Part("back/" + std::to_string(backIndex), {0, 0}, {1.0f, 1.4f}, order + 1);
        face.push_back(&Part("face/" + st + "/" + std::to_string(suit) + "/" + std::to_string(rank), {0, -0.17f},
                             {0.82f, 0.9f}, order + 4));
        face.push_back(&Part("rank/" + st + (red ? "/red/" : "/black/") + std::to_string(rank), {-0.3f, 0.47f},
                             {0.3f, 0.3f}, order + 5));
        face.push_back(&Part("suit/" + st + "/" + std::to_string(suit), {0.3f, 0.47f}, {0.26f, 0.26f}, order + 5));
        ShowSide(false);
    }

    Sprite& Part(const std::string& picture, Vec2 at, Vec2 size, int order)
    {
        parts.push_back(std::make_unique<Node>(picture));
        Node& n = *parts.back();
        n.SetParent(root.get(), false);
        n.SetLocalPosition({at.x, at.y, 0});
        Sprite& s = n.AddSprite();
        s.PictureId = picture;
        s.Size = size;
        s.SortingOrder = order;
        return s;
    }

    void ShowSide(bool down)
    {
        faceDown = down;
        back->Enabled = down;
        for (Sprite* s : face)
            s->Enabled = !down;
        Scene::MarkDirty();
    }

    // The half-turn flip: a quarter turn about the vertical axis, the other side, and back.
    void Flip()
    {
        auto seq = Tweens::NewSequence(root.get());
        seq.Append(Tweens::LocalRotate(*root, {0, 90, 0}, 0.125f));
        seq.AppendCallback([this] { ShowSide(!faceDown); });
        seq.Append(Tweens::LocalRotate(*root, {0, 0, 0}, 0.125f));
    }
};

std::unique_ptr<Node> MakeSprite(const std::string& picture, Vec3 at, Vec2 size, int order,
                                 SpriteDrawMode mode = SpriteDrawMode::Simple)
{
    auto n = std::make_unique<Node>(picture);
    n->SetLocalPosition(at);
    Sprite& s = n->AddSprite();
    s.PictureId = picture;
    s.Size = size;
    s.SortingOrder = order;
    s.DrawMode = mode;
    return n;
}

class ClickToFlip : public IFrameComponent
{
  public:
    explicit ClickToFlip(std::vector<std::unique_ptr<DemoCard>>& cards) : _cards(cards) { FrameLoop::Register(this); }
    ~ClickToFlip() override { FrameLoop::Unregister(this); }

    void Update() override
    {
        Vec2 pixels;
        if (Input::TouchSupported()) {
            if (Input::TouchCount() == 0 || Input::Touches()[0].phase != TouchPhase::Began)
                return;
            pixels = Input::Touches()[0].position;
        } else {
            if (!Input::MouseButtonDown())
                return;
            pixels = Input::MousePosition();
        }
        const Vec3 world = Camera::Main().ScreenToWorldPoint(pixels);
        BoxCollider* hit = Scene::QueryTopmost(world.XY());
        for (auto& card : _cards)
            if (hit && &hit->GetNode() == card->root.get()) {
                card->Flip();
                Audio::Output().Play(_source, "CardOpen", 1.f, 1.f);
                return;
            }
        Audio::Output().Play(_source, "WrongMove", 1.f, 0.6f);
    }

  private:
    std::vector<std::unique_ptr<DemoCard>>& _cards;
    int _source = Audio::Output().CreateSource();
};

} // namespace

int main(int argc, char** argv)
{
    const auto parsed = Sdl::ParseSdlOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "spider: %s\n", parsed.error.c_str());
        return 2;
    }
    auto backend = Sdl::SdlBackend::Create(parsed.options);
    if (!backend)
        return 1;
    FrameLoop::SetBackend(backend.get());
    Audio::SetOutput(Sdl::SdlAudioOutput::Create(Sdl::SoundSynth::Load(Sdl::SoundSynth::DefaultPath())));

    Camera& camera = Camera::Main();
    camera.OrthographicSize = 5;
    camera.Position = {0, 0, -10};

    auto table = MakeSprite("table/0", {0, 0, 0}, {camera.ViewWidth(), camera.ViewHeight()}, -100);
    // The table follows the window: the camera's width changes with the window's shape.
    FrameLoop::AddLayoutHook([&table, &camera] {
        Sprite& s = *table->GetSprite();
        const Vec2 view{camera.ViewWidth(), camera.ViewHeight()};
        if (!(s.Size == view)) {
            s.Size = view;
            Scene::MarkDirty();
        }
    });

    std::vector<std::unique_ptr<Node>> furniture;
    furniture.push_back(MakeSprite("pile/foundation", {0, 3.6f, 0}, {5.2f, 1.6f}, -10));
    furniture.push_back(MakeSprite("pile/empty", {-2.2f, -3.4f, 0}, {1.0f, 1.4f}, -10));
    furniture.push_back(MakeSprite("pile/stock", {2.2f, -3.4f, 0}, {1.0f, 1.4f}, -10));

    std::vector<std::unique_ptr<DemoCard>> cards;
    const int ranks[] = {12, 11, 10, 0, 9, 6};
    for (int i = 0; i < 6; ++i) {
        const int row = i / 3, col = i % 3;
        cards.push_back(std::make_unique<DemoCard>(
            0, i % 4, ranks[i], Vec3{-1.15f + 1.15f * float(col), 1.6f - 1.7f * float(row), 0}, 20 * i, i % 8));
    }
    // A short overlapping column, as a tableau shows it, the top card framed by the highlight.
    for (int k = 0; k < 4; ++k)
        cards.push_back(std::make_unique<DemoCard>(2, 3 - (k % 2) * 2, 9 - k, Vec3{0, -2.1f - 0.38f * float(k), 0},
                                                   200 + 20 * k, 2));
    cards[6]->ShowSide(true);
    furniture.push_back(MakeSprite("ui/highlight", {0, -3.24f, 0}, {1.12f, 1.52f}, 299, SpriteDrawMode::Sliced));

    auto caption = std::make_unique<Node>("Caption");
    caption->SetLocalPosition({0, -4.55f, 0});
    TextLabel& text = caption->AddText();
    text.Text = "Tap a card to turn it over";
    text.Box = {5.f, 0.4f};
    text.FontSize = 0.3f;
    text.Tint = {1, 1, 1, 0.85f};

    ClickToFlip flipper(cards);
    const int code = backend->Run();
    Log::Info("spider: window closed");
    Audio::SetOutput(nullptr);
    return code;
}
