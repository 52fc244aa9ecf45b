#pragma once
// Raising hub operations by name with JSON arguments, for the headless driver and bots: the same names
// and argument forms that the trace writes (numbers, bools, enums by name or number, argument arrays as
// JSON arrays), so a traced session can be replayed. Bad input answers an error and raises nothing.
#include <string>
#include <string_view>
#include <vector>

namespace Tindra::Common {

class Communicator;

struct HubCallResult
{
    bool Ok = false;
    std::string Error;      // why nothing was raised, when !Ok
    std::string AnswerJson; // the operation's answer as JSON text (GetDealType), else empty
};

class HubCommands
{
  public:
    // `argsJson` is a JSON array text (or empty for no arguments). PlayDailyDeal needs a daily deal object
    // and is refused here; the daily deal window raises it.
    static HubCallResult Raise(Communicator& hub, std::string_view op, std::string_view argsJson);
    static std::vector<std::string> OperationNames();
};

} // namespace Tindra::Common
