/*
 * Keeps the main camera's half-height in step with the screen's shape and the chosen design. A fit
 * writes the camera and records what it saw, the per-frame check compares against that record, and
 * a routine started by the fit passes the orientation to the hub one frame later.
 */
#include "input/CameraFit.h"

#include "events/Communicator.h"
#include "host/Camera.h"
#include "host/Screen.h"

#include <algorithm>

namespace Tindra::Common {

CameraFit::CameraFit(Design design, Communicator* hub) : _design(design), _hub(hub)
{
    Fit();
    Host::FrameLoop::Register(this);
}

CameraFit::~CameraFit()
{
    Host::FrameLoop::Unregister(this);
}

Communicator* CameraFit::Hub() const
{
    return _hub ? _hub : Communicator::Instance();
}

Host::Vec2 CameraFit::SizeInUnits() const
{
    const Host::Camera& camera = Host::Camera::Main();
    const float height = 2.f * camera.OrthographicSize;
    return {height * camera.Aspect(), height};
}

bool CameraFit::IsLandscape() const
{
    return Host::Screen::Width() > Host::Screen::Height();
}

bool CameraFit::NeedsFit() const
{
    // Exact float comparison works here because Fit stores the very value it wrote, so a camera
    // size set from elsewhere is noticed and overwritten.
    return Host::Screen::Width() != _previousWidthPixels || Host::Screen::Height() != _previousHeightPixels ||
           !(_design == _previousDesign) || Host::Camera::Main().OrthographicSize != _fittedOrthographicSize;
}

void CameraFit::Update()
{
    if (NeedsFit())
        Fit();
}

float CameraFit::HalfHeightFor(const Design& design, float aspect)
{
    switch (design.mode) {
    case Mode::FixedHeight:
        break;
    case Mode::FixedWidth:
        return design.horizontalSize / aspect;
    case Mode::Dynamic:
        // With the default 5 and 5.6, a 450x800 screen has aspect 0.5625 and gets 5.6 / 0.5625 =
        // 9.96; at 16:9 the width needs only 3.15, so 5 wins.
        return std::max(design.verticalSize, design.horizontalSize / aspect);
    }
    return design.verticalSize;
}

void CameraFit::Fit()
{
    Host::Camera& camera = Host::Camera::Main();
    const float halfHeight = HalfHeightFor(_design, camera.Aspect());
    camera.OrthographicSize = halfHeight;

    _previousDesign = _design;
    _previousWidthPixels = Host::Screen::Width();
    _previousHeightPixels = Host::Screen::Height();
    _fittedOrthographicSize = halfHeight;
    ++_fitCount;

    // One announcement per burst of changes: a newer fit replaces a pending one.
    StopRoutine(_announce);
    _announce = StartRoutine(AnnounceOrientation());
}

Host::Routine CameraFit::AnnounceOrientation()
{
    // A frame later, so that everything that reacts to the new screen size within this frame has done so.
    co_await Host::NextFrame();
    // Hub and readiness are looked up after the wait. If either is lacking, the announcement is
    // dropped and nothing is raised until another fit.
    Communicator* hub = Hub();
    const bool ready = _servicesReady ? _servicesReady() : hub != nullptr;
    if (hub && ready)
        hub->ChangeOrientation(IsLandscape());
}

} // namespace Tindra::Common
