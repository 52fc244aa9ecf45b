#include "input/BackgroundBehaviour.h"

#include "events/Communicator.h"
#include "settings/GameSettings.h"
#include "host/Camera.h"
#include "host/Log.h"
#include "host/Node.h"
#include "host/Scene.h"
#include "host/Screen.h"

namespace Tindra::Common {

namespace {

constexpr float CoverMargin = 0.1f; // world units beyond the view, so no edge shows while the view settles

} // namespace

BackgroundBehaviour::BackgroundBehaviour(BackgroundDesign design)
    : _design(std::move(design)), _node(std::make_unique<Host::Node>("Background"))
{
    _spriteRenderer = &_node->AddSprite();
    _spriteRenderer->SortingLayer = _design.sortingLayer;
    _spriteRenderer->SortingOrder = _design.sortingOrder;
    HandleChangeBackgroundType();
    // Covering the view now rather than at the first orientation notice keeps the first frames from
    // showing the bare clear colour around a unit-sized tile.
    HandleChangeOrientation();
    Communicator::RegisterBackground(this);
}

BackgroundBehaviour::~BackgroundBehaviour()
{
    Communicator::UnregisterBackground(this);
}

void BackgroundBehaviour::HandleChangeOrientation()
{
    const Host::Camera& camera = Host::Camera::Main();
    _spriteRenderer->Size = CoverSize(camera.OrthographicSize, Host::Screen::Width(), Host::Screen::Height());
    _node->SetPosition({camera.Position.x, camera.Position.y, 0});
    Host::Scene::MarkDirty();
}

Host::Vec2 BackgroundBehaviour::CoverSize(float orthographicSize, int widthPixels, int heightPixels)
{
    const float s = orthographicSize, w = float(widthPixels), h = float(heightPixels);
    const float width = h > 0 ? 2.f * s / h * w + CoverMargin : CoverMargin;
    return {width, 2.f * s + CoverMargin};
}

void BackgroundBehaviour::HandleChangeBackgroundType()
{
    if (_design.tiles.empty())
        return;
    const auto index = size_t(GameSettings::Background());
    if (index >= _design.tiles.size()) {
        // The settings only hold values the settings window offers; anything else came from a damaged
        // store, and the first tile is a safe look.
        Host::Log::Warning("Background: no tile for the stored background " + std::to_string(index) +
                           ", showing the first one");
        _spriteRenderer->PictureId = _design.tiles.front();
    } else {
        _spriteRenderer->PictureId = _design.tiles[index];
    }
    Host::Scene::MarkDirty();
}

} // namespace Tindra::Common
