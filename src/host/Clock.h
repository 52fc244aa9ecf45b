#pragma once
// The frame clock: scaled (game) time and unscaled (real) time. Advanced once per frame by the frame loop,
// read by everything else. Headless steps a fixed 1/60 s; the SDL backend steps the real elapsed time.

namespace Tindra::Host {

class Time
{
public:
    static float DeltaTime() { return _deltaTime; }                 // scaled seconds of this frame
    static float UnscaledDeltaTime() { return _unscaledDeltaTime; } // real seconds of this frame
    static double TimeSinceStart() { return _time; }                // scaled seconds since the loop started
    static double UnscaledTimeSinceStart() { return _unscaledTime; }
    static float TimeScale() { return _timeScale; }
    static void SetTimeScale(float scale) { _timeScale = scale < 0 ? 0 : scale; }
    static long long FrameCount() { return _frameCount; }

    // Called by the frame loop only, at the start of a frame.
    static void Advance(float unscaledDeltaSeconds);
    // Back to zero: used when a test or the CLI builds a fresh app.
    static void Reset();

private:
    static inline float _deltaTime = 0, _unscaledDeltaTime = 0, _timeScale = 1;
    static inline double _time = 0, _unscaledTime = 0;
    static inline long long _frameCount = 0;
};

} // namespace Tindra::Host
