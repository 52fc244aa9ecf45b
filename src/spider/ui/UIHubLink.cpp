#include "spider/ui/UIHubLink.h"

#include "events/Communicator.h"
#include "events/IHUDHandledEvents.h"
#include "ui/UIWindow.h"

namespace Tindra::Spider::UI {

void UIHubLink::HandOverWindow(Tindra::UI::UIWindow& window)
{
    // The HUD must be the hub's before its own initialisation, which may already raise operations.
    if (auto* hud = dynamic_cast<Common::IHUDHandledEvents*>(&window))
        _hub.Init(hud);
}

void UIHubLink::UIReady()
{
    _hub.UIReady();
}

void UIHubLink::Pause(bool isPause)
{
    _hub.Pause(isPause);
}

} // namespace Tindra::Spider::UI
