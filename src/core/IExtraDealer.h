#pragma once
// A pile that deals one row onto the tableau columns and takes it back (the Spider stock pile). The stock
// deal move calls it; the pile kind lives in the game layer above the table core.
#include <functional>

namespace Tindra::Common {

class IMoveContext;

class IExtraDealer
{
  public:
    virtual ~IExtraDealer() = default;
    // Calls dealFinished(cardEngine) once the last dealt card has been turned up.
    virtual void ExtraDealerDeal(std::function<void(IMoveContext&)> dealFinished, IMoveContext& cardEngine) = 0;
    virtual void ExtraDealerUndo() = 0;
};

} // namespace Tindra::Common
