#pragma once
// CameraFit: fits the orthographic camera to the table on any screen, tells the engine the visible world
// size and whether the screen is in landscape, and announces every re-fit on the event hub.
//
//   FixedHeight  half-height = verticalSize
//   FixedWidth   half-height = horizontalSize / aspect            (horizontalSize is the half-width)
//   Dynamic      half-height = max(verticalSize, horizontalSize / aspect): the area of 2·horizontalSize by
//                2·verticalSize is always in view, whatever the screen's shape
//
// It checks once per frame (frame phase 3; it registers itself with the frame loop for its whole life)
// whether the screen's pixel size, a fit value or the camera's size changed since it last fitted. After
// each fit it waits one frame and then, when the services have finished starting, raises
// ChangeOrientation(IsLandscape()), upon which the engine places every pile again and the background
// resizes. Main thread only.
#include "core/TableServices.h"
#include "host/FrameLoop.h"
#include "host/Math.h"
#include "host/Routine.h"

#include <functional>

namespace Tindra::Common {

class Communicator;

class CameraFit final : public ICameraFit, public Host::IFrameComponent, public Host::RoutineOwner
{
  public:
    enum class Mode
    {
        FixedHeight = 0,
        FixedWidth = 1,
        Dynamic = 2
    };

    // Scene values: world units of half the view height and half the view width to keep in view.
    struct Design
    {
        Mode mode = Mode::Dynamic;
        float verticalSize = 5.f;
        float horizontalSize = 5.6f;
        bool operator==(const Design&) const = default;
    };

    // Fits at once, so that SizeInUnits is right before the first frame. hub: where the announcement
    // goes; null means the app's hub (Communicator::Instance) at that moment.
    explicit CameraFit(Design design, Communicator* hub = nullptr);
    ~CameraFit() override;

    Host::Vec2 SizeInUnits() const override; // visible world width and height
    bool IsLandscape() const override;       // the screen is wider than tall
    void Init() override {}                  // fitting needs no start-up step

    void Update() override;

    // The orthographic half height a design gives at a screen's aspect (width over height).
    static float HalfHeightFor(const Design& design, float aspect);

    const Design& GetDesign() const { return _design; }
    void SetDesign(const Design& design) { _design = design; } // takes effect at the next frame's check

    // Whether the service registry exists and has finished its start-up; the announcement is dropped
    // while it has not. Unset: ready as soon as there is a hub to announce on.
    void SetServicesReadyQuery(std::function<bool()> servicesReady) { _servicesReady = std::move(servicesReady); }

    int FitCount() const { return _fitCount; } // fits so far, for the driver and tests

  private:
    void Fit();
    bool NeedsFit() const;
    Host::Routine AnnounceOrientation();
    Communicator* Hub() const;

    Design _design;
    Communicator* _hub = nullptr;
    std::function<bool()> _servicesReady;

    // What the last fit saw and wrote.
    Design _previousDesign;
    int _previousWidthPixels = -1;
    int _previousHeightPixels = -1;
    float _fittedOrthographicSize = 0;
    int _fitCount = 0;
    Host::RoutineHandle _announce;
};

} // namespace Tindra::Common
