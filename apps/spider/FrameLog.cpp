#include "FrameLog.h"

#include "app/startup/SpiderApp.h"
#include "core/Card.h"
#include "core/EngineFlags.h"
#include "common/model/CardEnums.h"
#include "host/Input.h"
#include "spider/DealOneExtraDeck.h"
#include "spider/SpiderCardEngine.h"

#include <fstream>

namespace Tindra::Spider {

void FrameLog::Record(double frameSeconds)
{
    const char* tag = "other";
    if (!_tableShown && _app.Game()) {
        // The frame that built the game scene drew the table for the first time.
        _tableShown = true;
        tag = "table";
    } else if (IsDealing())
        tag = "deal";
    else if (Common::Card::IsDragNow && (Host::Input::MouseButton() || Host::Input::TouchCount() > 0))
        tag = "drag";
    _frames.push_back({tag, float(frameSeconds * 1000.0)});
}

bool FrameLog::IsDealing()
{
    if (!_app.IsGameReady())
        return false;
    const SpiderCardEngine& engine = _app.Game()->Engine();
    if (engine.State() == Common::GameState::Dealing)
        return true;
    // A row from the stock leaves the game in play: it shows as a card animation during which the stock
    // has fewer cards than when the table was last at rest (an undone row brings cards back instead).
    int stock = 0;
    for (const DealOneExtraDeck* pile : engine.StockPiles())
        stock += pile->CardsCount();
    if (!Common::CardEngineFlags::IsCardAnimated) {
        _stockAtRest = stock;
        return false;
    }
    return stock < _stockAtRest;
}

bool FrameLog::WriteTo(const std::filesystem::path& file) const
{
    std::ofstream out(file, std::ios::trunc);
    for (const Frame& frame : _frames)
        out << frame.tag << ' ' << frame.milliseconds << '\n';
    return bool(out.flush());
}

} // namespace Tindra::Spider
