/*
 * Imitates a start-up that finishes later: Start registers the controller under a fresh token and
 * posts a task, which looks the token up, marks the start-up complete and runs the waiting
 * listeners. Destroying the controller first removes its entry, so the task then finds nothing to
 * do.
 */
#include "platform/CrossPromoController.h"

#include "host/Dispatcher.h"
#include "host/Log.h"

namespace Tindra::Common {

namespace {

// Controllers alive, by token, so that a completion posted for a controller that is gone does nothing.
std::vector<std::pair<unsigned, CrossPromoController*>>& Alive()
{
    static std::vector<std::pair<unsigned, CrossPromoController*>> alive;
    return alive;
}

} // namespace

CrossPromoController::~CrossPromoController()
{
    auto& alive = Alive();
    for (auto it = alive.begin(); it != alive.end(); ++it)
        if (it->second == this) {
            alive.erase(it);
            break;
        }
}

void CrossPromoController::Start()
{
    if (_started)
        return;
    _started = true;
    static unsigned nextToken = 0;
    _token = ++nextToken;
    Alive().emplace_back(_token, this);
    // The task carries the token, not the pointer, because a later controller could be created at
    // the same address.
    Host::MainThreadDispatcher::Post([token = _token] {
        auto& alive = Alive();
        for (auto it = alive.begin(); it != alive.end(); ++it)
            if (it->first == token) {
                CrossPromoController& controller = *it->second;
                alive.erase(it);
                controller._startupCompleted = true;
                std::vector<std::function<void()>> listeners;
                // The list is moved out with the completed flag already set, so a listener added
                // during the loop runs at once instead of changing the vector being walked. The
                // loop no longer touches the controller.
                listeners.swap(controller._listeners);
                for (auto& listener : listeners)
                    listener();
                return;
            }
    });
}

void CrossPromoController::AddStartupCompletedListener(std::function<void()> listener)
{
    if (!listener)
        return;
    if (_startupCompleted)
        listener();
    else
        _listeners.push_back(std::move(listener));
}

void CrossPromoController::Show()
{
    Host::Log::Info("cross-promotion: nothing to show in this build");
}

} // namespace Tindra::Common
