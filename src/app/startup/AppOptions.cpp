/*
 * Reads the launch flags that both programs share into AppOptions. Arguments that are not its own
 * go to rest in their order, and the first malformed flag ends the parsing with a message in
 * error. The environment's data folder is taken first so that the flag can override it.
 */
#include "app/startup/AppOptions.h"

#include "daily/store/DailyClock.h"
#include "host/Localization.h"

#include <algorithm>

#include <charconv>
#include <cstdlib>

namespace Tindra::Spider {

AppOptionsParse ParseAppOptions(const std::vector<std::string>& args)
{
    AppOptionsParse parse;
    AppOptions& options = parse.options;
    // A variable that is set but empty counts as unset and leaves the caller's default in force.
    if (const char* dir = std::getenv("SPIDER_DATA_DIR"); dir && *dir)
        options.dataFolder = dir;

    for (size_t i = 0; i < args.size() && parse.error.empty(); ++i) {
        std::string flag = args[i];
        std::optional<std::string> value;
        // Only the first equals sign splits, so "--set=Key=1" gives the flag "--set" and the value
        // "Key=1". An argument that does not begin with two dashes is left whole.
        if (const auto equals = flag.find('='); flag.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = flag.substr(equals + 1);
            flag.resize(equals);
        }
        const bool known = flag == "--data-dir" || flag == "--today" || flag == "--seed" || flag == "--set" ||
                           flag == "--language";
        if (!known) {
            // The argument is passed on unsplit, with its "=value" still attached, so that the
            // next reader can split it by its own rules.
            parse.rest.push_back(args[i]);
            continue;
        }
        if (!value) {
            if (i + 1 >= args.size()) {
                parse.error = flag + " needs a value";
                break;
            }
            // The next argument is taken whatever it looks like: in "--seed --today" the second
            // word becomes the seed's value and is refused as a number.
            value = args[++i];
        }
        if (flag == "--data-dir") {
            if (value->empty())
                parse.error = "--data-dir needs a folder";
            options.dataFolder = *value;
        } else if (flag == "--today") {
            options.today = Klondike::DailyClock::ParseIsoDate(*value);
            if (!options.today)
                parse.error = "--today needs a date YYYY-MM-DD, not \"" + *value + "\"";
        } else if (flag == "--seed") {
            uint64_t seed = 0;
            // The whole text must be digits: "12x" stops before its end, "-1" does not parse for
            // an unsigned type, and a number beyond 64 bits comes back with an error code.
            const auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), seed);
            if (ec != std::errc() || end != value->data() + value->size() || value->empty())
                parse.error = "--seed needs a whole number, not \"" + *value + "\"";
            options.seed = seed;
        } else if (flag == "--language") {
            // Checked against the tables that exist, so a typo stops the launch instead of showing English.
            const std::vector<std::string> known = Host::Localization::LanguagesIn(options.assetsFolder / "i18n");
            if (std::find(known.begin(), known.end(), *value) == known.end()) {
                std::string list;
                for (const std::string& k : known)
                    list += (list.empty() ? "" : ", ") + k;
                parse.error = "--language needs one of " + (list.empty() ? std::string("(none found)") : list) +
                              ", not \"" + *value + "\"";
            }
            options.language = *value;
        } else {
            // The first equals sign ends the key, so the JSON may contain more of them. "=1" is
            // refused for its empty key, while the JSON itself is not judged here.
            const auto equals = value->find('=');
            if (equals == std::string::npos || equals == 0)
                parse.error = "--set needs KEY=JSON, not \"" + *value + "\"";
            else
                options.settings.emplace_back(value->substr(0, equals), value->substr(equals + 1));
        }
    }
    return parse;
}

} // namespace Tindra::Spider
