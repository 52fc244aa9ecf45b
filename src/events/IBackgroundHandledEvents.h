#pragma once
// What the event hub delivers to the table background.
namespace Tindra::Common {

class IBackgroundHandledEvents
{
  public:
    virtual ~IBackgroundHandledEvents() = default;

    virtual void HandleChangeOrientation() = 0;
    virtual void HandleChangeBackgroundType() = 0;
};

} // namespace Tindra::Common
