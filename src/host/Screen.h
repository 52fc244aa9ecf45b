#pragma once
// Screen facts the game reads (size in pixels, dpi, safe area, orientation) and the orientation lock it
// asks for. The backend writes them; headless they are set by the test or the CLI flags.
#include "host/Math.h"

namespace Tindra::Host {

enum class ScreenOrientation
{
    Portrait,
    LandscapeLeft,
    LandscapeRight,
    PortraitUpsideDown,
    AutoRotation
};

class Screen
{
public:
    static int Width() { return _width; }   // pixels
    static int Height() { return _height; } // pixels
    static float Dpi() { return _dpi; }
    static Rect SafeArea() { return _safeArea; } // pixels, origin bottom-left
    static bool IsLandscape() { return _width > _height; }

    // The orientation the game asked for (AutoRotation = rotate freely), and which rotations are allowed.
    static ScreenOrientation RequestedOrientation() { return _requested; }
    static void RequestOrientation(ScreenOrientation o) { _requested = o; ++_orientationRequests; }
    static int OrientationRequestCount() { return _orientationRequests; }

    // Backend side. SetSize resets the safe area to the whole screen unless one is given after it.
    static void SetSize(int widthPixels, int heightPixels)
    {
        _width = widthPixels;
        _height = heightPixels;
        _safeArea = {0, 0, float(widthPixels), float(heightPixels)};
    }
    static void SetDpi(float dpi) { _dpi = dpi; }
    static void SetSafeArea(Rect pixels) { _safeArea = pixels; }

private:
    static inline int _width = 1080, _height = 1920;
    static inline float _dpi = 440;
    static inline Rect _safeArea{0, 0, 1080, 1920};
    static inline ScreenOrientation _requested = ScreenOrientation::AutoRotation;
    static inline int _orientationRequests = 0;
};

} // namespace Tindra::Host
