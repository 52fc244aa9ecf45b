#include "FrameLog.h"

#include "app/startup/SpiderApp.h"
#include "core/Card.h"
#include "core/model/CardEnums.h"
#include "host/Input.h"
#include "spider/SpiderCardEngine.h"

#include <fstream>

namespace Tindra::Spider {

void FrameLog::Record(double frameSeconds)
{
    const char* tag = "other";
    if (_app.IsGameReady() && _app.Game()->Engine().State() == Common::GameState::Dealing)
        tag = "deal";
    else if (Common::Card::IsDragNow && Host::Input::MouseButton())
        tag = "drag";
    _frames.push_back({tag, float(frameSeconds * 1000.0)});
}

bool FrameLog::WriteTo(const std::filesystem::path& file) const
{
    std::ofstream out(file, std::ios::trunc);
    for (const Frame& frame : _frames)
        out << frame.tag << ' ' << frame.milliseconds << '\n';
    return bool(out.flush());
}

} // namespace Tindra::Spider
