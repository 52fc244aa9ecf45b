#pragma once
// --frame-log FILE: how long each frame took to step and draw, tagged with what the table was doing
// ("table": the first frame of the table; "deal": a game's deal or a row from the stock; "drag"; "other"), written at
// exit as one "tag milliseconds" line per frame. Measurements only (scripts/measure-window reads it); frames are kept
// in memory so that the log costs no I/O while playing.
#include <filesystem>
#include <string>
#include <vector>

namespace Tindra::Spider {

class SpiderApp;

class FrameLog
{
  public:
    explicit FrameLog(const SpiderApp& app) : _app(app) {}

    void Record(double frameSeconds);
    bool WriteTo(const std::filesystem::path& file) const;

  private:
    // The first deal of a game, or a row dealt from the stock.
    bool IsDealing();

    struct Frame
    {
        const char* tag;
        float milliseconds;
    };
    const SpiderApp& _app;
    std::vector<Frame> _frames;
    int _stockAtRest = 0;
    bool _tableShown = false;
};

} // namespace Tindra::Spider
