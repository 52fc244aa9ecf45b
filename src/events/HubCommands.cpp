/*
 * Lets a caller raise hub operations from text: a name and a JSON array of arguments. Raise finds
 * the name in a table built once and hands the parsed array to that entry's handler, which checks
 * the count, converts the arguments to the C++ types the operation takes and calls the hub. Parsed
 * carries the array in and the error text out; a handler that returns false has called nothing on
 * the hub and left its reason there. Success means the operation was raised, not that a receiver
 * was present.
 */
#include "events/HubCommands.h"

#include "events/Communicator.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

namespace Tindra::Common {

namespace {

using Json = nlohmann::json;

// Typed readers over one JSON array. Each answers nullopt and sets error when the value doesn't
// fit. The index isn't checked against the size, so Arity, or a size test like the one in
// WinWindowParameters, has to come first.
struct Parsed
{
    const Json& args;
    std::string error;

    bool Arity(size_t count)
    {
        if (args.size() == count)
            return true;
        error = "expects " + std::to_string(count) + " argument(s), got " + std::to_string(args.size());
        return false;
    }
    std::optional<bool> Bool(size_t k)
    {
        if (args[k].is_boolean())
            return args[k].get<bool>();
        error = "argument " + std::to_string(k) + " must be true or false";
        return std::nullopt;
    }
    std::optional<int> Int(size_t k)
    {
        if (args[k].is_number_integer()) {
            // Read wide first, so 2147483648 is refused by the range test instead of wrapping to a
            // negative int. A JSON 3.0 counts as a float and isn't accepted here.
            const auto wide = args[k].get<int64_t>();
            if (wide >= INT32_MIN && wide <= INT32_MAX)
                return int(wide);
        }
        error = "argument " + std::to_string(k) + " must be a 32-bit integer";
        return std::nullopt;
    }
    std::optional<float> Float(size_t k)
    {
        // Whole numbers pass too: 5 becomes 5.0f.
        if (args[k].is_number())
            return float(args[k].get<double>());
        error = "argument " + std::to_string(k) + " must be a number";
        return std::nullopt;
    }
    template <class E> std::optional<E> Enum(size_t k)
    {
        std::optional<E> value;
        if (args[k].is_string())
            value = ParseEnum<E>(args[k].get_ref<const std::string&>());
        else if (args[k].is_number_integer()) {
            const auto wide = args[k].get<int64_t>();
            // The range test comes before the cast: 4294967297 cut to 32 bits would be 1 and might
            // name a real value. IsDefined then refuses numbers outside the enumeration.
            if (wide >= INT32_MIN && wide <= INT32_MAX && IsDefined(E(int32_t(wide))))
                value = E(int32_t(wide));
        }
        if (!value)
            error = "argument " + std::to_string(k) + " is not a value of its enumeration (valid: " +
                    EnumNameList<E>() + ")";
        return value;
    }
    std::optional<std::vector<std::any>> Array(size_t k)
    {
        if (!args[k].is_array()) {
            error = "argument " + std::to_string(k) + " must be an array";
            return std::nullopt;
        }
        std::vector<std::any> values;
        // The stored type follows the JSON form, as std::any is read back by exact type: 3 becomes
        // int, 3.0 becomes float and null an empty any. The integer test has to precede the
        // general number test, which would turn 3 into a float. Nested arrays and objects are
        // refused, and the message gives the argument's index, not the element's.
        for (const Json& item : args[k]) {
            if (item.is_null())
                values.emplace_back();
            else if (item.is_boolean())
                values.emplace_back(item.get<bool>());
            else if (item.is_number_integer() && item.get<int64_t>() >= INT32_MIN && item.get<int64_t>() <= INT32_MAX)
                values.emplace_back(int(item.get<int64_t>()));
            else if (item.is_number())
                values.emplace_back(float(item.get<double>()));
            else if (item.is_string())
                values.emplace_back(item.get<std::string>());
            else {
                error = "argument " + std::to_string(k) + " holds a value that is not a number, bool or text";
                return std::nullopt;
            }
        }
        return values;
    }
};

using Handler = std::function<bool(Communicator&, Parsed&, std::string& answer)>;

template <void (Communicator::*Op)()> Handler NoArgs()
{
    return [](Communicator& hub, Parsed& p, std::string&) {
        if (!p.Arity(0))
            return false;
        (hub.*Op)();
        return true;
    };
}

// The reader is a plain function pointer, so the lambdas in the table may not capture anything. T
// is the operation's by-value parameter type; the operations that take an array by reference have
// handlers of their own.
template <class T, void (Communicator::*Op)(T)> Handler OneArg(std::optional<T> (*read)(Parsed&))
{
    return [read](Communicator& hub, Parsed& p, std::string&) {
        if (!p.Arity(1))
            return false;
        const auto value = read(p);
        if (!value)
            return false;
        (hub.*Op)(*value);
        return true;
    };
}

// The win window's seven values carry typed enums in places 3 and 4, which the HUD reads by type.
std::optional<std::vector<std::any>> WinWindowParameters(Parsed& p)
{
    const Json& list = p.args[0];
    if (!list.is_array() || list.size() != 7) {
        p.error = "ShowWinWindow expects one array of seven values";
        return std::nullopt;
    }
    // A second reader over the inner list makes positions 0 to 6 those of the window's values, so
    // an error names the place inside the array.
    Parsed q{list, {}};
    const auto score = q.Int(0);
    const auto time = q.Float(1);
    const auto moves = q.Int(2);
    const auto suits = q.Enum<SuitCountMode>(3);
    const auto deal = q.Enum<DealType>(4);
    // All five readers have run by now, so with several bad values the message of the last one
    // remains: a bad score and bad moves report argument 2. An empty q.error means that only the
    // null places failed.
    if (!score || !time || !moves || !suits || !deal || !list[5].is_null() || !list[6].is_null()) {
        p.error = q.error.empty() ? "ShowWinWindow: the daily deal and its results can only be null here" : q.error;
        return std::nullopt;
    }
    return std::vector<std::any>{*score, *time, *moves, *suits, *deal, std::any(), std::any()};
}

const std::vector<std::pair<std::string, Handler>>& Handlers()
{
    using C = Communicator;
    // Built on the first call and reused. A vector keeps the written order, which OperationNames
    // hands on.
    static const std::vector<std::pair<std::string, Handler>> handlers = {
        {"TouchDown", NoArgs<&C::TouchDown>()},
        {"ChangeOrientation", OneArg<bool, &C::ChangeOrientation>([](Parsed& p) { return p.Bool(0); })},
        {"Hint", NoArgs<&C::Hint>()},
        {"TrySaveStatistics", NoArgs<&C::TrySaveStatistics>()},
        {"Undo", NoArgs<&C::Undo>()},
        {"CardHighlight", NoArgs<&C::CardHighlight>()},
        {"Pause", OneArg<bool, &C::Pause>([](Parsed& p) { return p.Bool(0); })},
        {"Play", OneArg<DealType, &C::Play>([](Parsed& p) { return p.Enum<DealType>(0); })},
        {"RefreshDailyDeal", NoArgs<&C::RefreshDailyDeal>()},
        {"Redo", NoArgs<&C::Redo>()},
        {"CheatWin", NoArgs<&C::CheatWin>()},
        {"UIReady", NoArgs<&C::UIReady>()},
        {"ChangeScores", OneArg<int, &C::ChangeScores>([](Parsed& p) { return p.Int(0); })},
        {"TimerUpdated", OneArg<float, &C::TimerUpdated>([](Parsed& p) { return p.Float(0); })},
        {"SetAnimation", NoArgs<&C::SetAnimation>()},
        {"LeftHanded", NoArgs<&C::LeftHanded>()},
        {"TouchTimePassed", NoArgs<&C::TouchTimePassed>()},
        {"ChangeGameState", OneArg<GameState, &C::ChangeGameState>([](Parsed& p) { return p.Enum<GameState>(0); })},
        {"ChangeBackgroundType", NoArgs<&C::ChangeBackgroundType>()},
        {"BackgroundClicked", NoArgs<&C::BackgroundClicked>()},
        {"AppstoreClosed", NoArgs<&C::AppstoreClosed>()},
        {"MovesCountChanged", OneArg<int, &C::MovesCountChanged>([](Parsed& p) { return p.Int(0); })},
        {"StartCheckTouchTime", OneArg<float, &C::StartCheckTouchTime>([](Parsed& p) { return p.Float(0); })},
        {"StopCheckTouchTime", NoArgs<&C::StopCheckTouchTime>()},
        {"ChangeTimeMoves", NoArgs<&C::ChangeTimeMoves>()},
        {"StartPreviousGame", NoArgs<&C::StartPreviousGame>()},
        {"ChangeCardFace", NoArgs<&C::ChangeCardFace>()},
        {"ChangeCardBack", NoArgs<&C::ChangeCardBack>()},
        {"ChangeBannerSize", OneArg<float, &C::ChangeBannerSize>([](Parsed& p) { return p.Float(0); })},
        {"ShowHintText",
         [](C& hub, Parsed& p, std::string&) {
             if (!p.Arity(1))
                 return false;
             const auto values = p.Array(0);
             if (values)
                 hub.ShowHintText(*values);
             return values.has_value();
         }},
        {"ShowWinWindow",
         [](C& hub, Parsed& p, std::string&) {
             if (!p.Arity(1))
                 return false;
             const auto values = WinWindowParameters(p);
             if (values)
                 hub.ShowWinWindow(*values);
             return values.has_value();
         }},
        {"CloseWinWindow", NoArgs<&C::CloseWinWindow>()},
        {"ClickOnDealerInIdle", NoArgs<&C::ClickOnDealerInIdle>()},
        {"HandleInterstitialOpened", NoArgs<&C::HandleInterstitialOpened>()},
        {"HandleInterstitialClosed", NoArgs<&C::HandleInterstitialClosed>()},
        {"HandleInterstitialFailed", NoArgs<&C::HandleInterstitialFailed>()},
        {"GetDealType",
         [](C& hub, Parsed& p, std::string& answer) {
             if (!p.Arity(0))
                 return false;
             // Dumping through Json adds the quotes, so the answer is itself JSON text. Only this
             // entry writes an answer.
             answer = Json(std::string(NameOf(hub.GetDealType()))).dump();
             return true;
         }},
    };
    return handlers;
}

} // namespace

HubCallResult HubCommands::Raise(Communicator& hub, std::string_view op, std::string_view argsJson)
{
    HubCallResult result;
    // Checked ahead of the table, which has no such entry, so the caller gets the reason instead
    // of an unknown-operation error.
    if (op == "PlayDailyDeal") {
        result.Error = "PlayDailyDeal needs a daily deal object; start it from the daily deal window";
        return result;
    }
    const auto& handlers = Handlers();
    const auto found = std::find_if(handlers.begin(), handlers.end(), [&](const auto& h) { return h.first == op; });
    if (found == handlers.end()) {
        result.Error = "unknown hub operation \"" + std::string(op) + "\"";
        return result;
    }
    // Empty text stands for no arguments. The false argument turns parse exceptions off: malformed
    // text gives a discarded value, caught by the next test together with valid JSON that isn't an
    // array, such as a bare 5.
    Json args = argsJson.empty() ? Json::array() : Json::parse(argsJson, nullptr, false);
    if (args.is_discarded() || !args.is_array()) {
        result.Error = "the arguments must be a JSON array";
        return result;
    }
    Parsed parsed{args, {}};
    result.Ok = found->second(hub, parsed, result.AnswerJson);
    // Undo raised with [1] ends up as "Undo: expects 0 argument(s), got 1".
    if (!result.Ok)
        result.Error = std::string(op) + ": " + parsed.error;
    return result;
}

std::vector<std::string> HubCommands::OperationNames()
{
    std::vector<std::string> names;
    for (const auto& [name, handler] : Handlers())
        names.push_back(name);
    // Added by hand, as the table lacks it; the list therefore includes a name that Raise answers
    // with an explanation.
    names.push_back("PlayDailyDeal");
    return names;
}

} // namespace Tindra::Common
