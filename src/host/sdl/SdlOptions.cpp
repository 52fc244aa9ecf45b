/*
 * Turns command-line arguments into window options in one pass from left to right. A flag handled
 * here takes its value from the next argument, except --hidden, and other arguments go to rest in
 * their order. A bad value leaves its option unchanged and parsing goes on, so callers have to
 * check error as well as the options.
 */
#include "host/sdl/SdlOptions.h"

#include <charconv>
#include <cmath>

namespace Tindra::Host::Sdl {

namespace {

bool ParseFloat(const std::string& text, float& out)
{
    if (text.empty())
        return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // The whole text must be used up, so "1.5x" fails; isfinite turns away "inf" and "nan", which
    // from_chars accepts.
    return ec == std::errc{} && ptr == end && std::isfinite(out);
}

bool ParseInt(const std::string& text, int& out)
{
    if (text.empty())
        return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc{} && ptr == end;
}

std::optional<Rect> ParseInsets(const std::string& text)
{
    float v[4];
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const size_t comma = text.find(',', start);
        // The first three parts must end at a comma and the fourth must not, so "1,2,3" and
        // "1,2,3,4,5" are both refused.
        if ((i < 3) != (comma != std::string::npos))
            return std::nullopt;
        const std::string part = text.substr(start, i < 3 ? comma - start : std::string::npos);
        if (!ParseFloat(part, v[i]) || v[i] < 0)
            return std::nullopt;
        start = comma + 1;
    }
    // The Rect only carries the four insets in the order typed; its fields are not a position and
    // size here.
    return Rect{v[0], v[1], v[2], v[3]};
}

} // namespace

std::optional<std::pair<int, int>> ParseSize(const std::string& text)
{
    // The split is at the first x, so "1x2x3" fails because "2x3" is not a whole number.
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos)
        return std::nullopt;
    int w = 0, h = 0;
    if (!ParseInt(text.substr(0, x), w) || !ParseInt(text.substr(x + 1), h))
        return std::nullopt;
    if (w < 1 || h < 1 || w > 16384 || h > 16384)
        return std::nullopt;
    return std::pair{w, h};
}

SdlOptionsParse ParseSdlOptions(const std::vector<std::string>& args)
{
    SdlOptionsParse result;
    SdlOptions& o = result.options;
    auto fail = [&](const std::string& flag, const std::string& value) {
        // Only the first error is kept; later ones do not overwrite it.
        if (result.error.empty())
            result.error = "bad value for " + flag + ": '" + value + "'";
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        const std::string value = hasValue ? args[i + 1] : std::string();
        if (a == "--hidden") {
            o.hidden = true;
            continue;
        }
        if (a != "--screen" && a != "--dpi" && a != "--safe-area" && a != "--screenshot" && a != "--after") {
            result.rest.push_back(a);
            continue;
        }
        if (!hasValue) {
            fail(a, "");
            continue;
        }
        // The value is skipped even when it proves bad, so "--dpi abc" does not leave "abc" in
        // rest.
        ++i;
        if (a == "--screen") {
            if (auto size = ParseSize(value)) {
                o.widthPoints = size->first;
                o.heightPoints = size->second;
            } else {
                fail(a, value);
            }
        } else if (a == "--dpi") {
            float dpi = 0;
            if (ParseFloat(value, dpi) && dpi > 0)
                o.dpi = dpi;
            else
                fail(a, value);
        } else if (a == "--safe-area") {
            if (auto insets = ParseInsets(value))
                o.safeAreaInsets = insets;
            else
                fail(a, value);
        } else if (a == "--screenshot") {
            o.screenshotPath = value;
        } else if (a == "--after") {
            float s = 0;
            if (ParseFloat(value, s) && s >= 0)
                o.screenshotAfterSeconds = s;
            else
                fail(a, value);
        }
    }
    return result;
}

} // namespace Tindra::Host::Sdl
