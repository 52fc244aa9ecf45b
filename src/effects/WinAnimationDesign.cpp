// Reading the win animations' designer file.
#include "effects/WinAnimation.h"

#include "effects/DesignReader.h"
#include "host/Log.h"
#include "host/ReadFile.h"

#include <cmath>

namespace Tindra::Common {

namespace {

using nlohmann::json;

// Problems are noted through Fail rather than returned, so a figure can come back half filled. It
// counts only while Ok() still holds, and ParseWinAnimationsDesign checks that before it hands out
// a design.
struct Reader : Design::Reader
{
    Klondike::WinAnimation Figure(const json& value, const std::string& path)
    {
        Klondike::WinAnimation figure;
        if (!value.is_object()) {
            Fail(path, "not an object");
            return figure;
        }
        if (const json* name = Member(value, "name", path, false)) {
            if (name->is_string())
                figure.Name = name->get<std::string>();
            else
                Fail(path + ".name", "not a text");
        }
        if (const json* duration = Member(value, "duration", path, true)) {
            figure.Duration = Number(*duration, path + ".duration");
            // Ok() is asked first so that a value already refused as a number is not reported
            // again as too small. The duration also sets the gap between cards: 4 seconds with 41
            // running cards starts them 0.1 seconds apart.
            if (Ok() && figure.Duration <= 0)
                Fail(path + ".duration", "must be above 0 seconds");
        }
        if (const json* scale = Member(value, "cardScale", path, true))
            figure.CardScale = Vector(*scale, path + ".cardScale", 3, 3);
        // The order of the points matters, since the last one is also the gathering point.
        // PlayAnimation uses only x and y and sets z to 0.
        if (const json* waypoints = Member(value, "waypoints", path, true)) {
            // A closed figure needs at least a triangle.
            if (!waypoints->is_array() || waypoints->size() < 3) {
                Fail(path + ".waypoints", "needs at least 3 points");
            } else {
                // Stops at the first bad point. The index in the path lets the message name it, as
                // in figures.animations[0].waypoints[2].
                for (size_t i = 0; i < waypoints->size() && Ok(); ++i)
                    figure.Waypoints.push_back(
                        Vector((*waypoints)[i], path + ".waypoints[" + std::to_string(i) + "]", 2, 3));
            }
        }
        return figure;
    }
};

} // namespace

std::optional<WinAnimationFiguresDesign> ParseWinAnimationsDesign(std::string_view jsonText, std::string* error)
{
    // The last argument turns exceptions off, so malformed text yields a discarded value, which is
    // tested below.
    const json root = json::parse(jsonText.begin(), jsonText.end(), nullptr, false);
    Reader reader;
    WinAnimationFiguresDesign design;
    const json* figures = nullptr;
    if (root.is_discarded() || !root.is_object())
        reader.Fail("file", "not a JSON object");
    else
        figures = reader.Member(root, "figures", "file", true);
    if (figures && !figures->is_object())
        reader.Fail("figures", "not an object");
    // The design starts from the defaults in its struct, and an optional entry that is absent
    // leaves its default in place, such as 0.7 for the scale.
    if (reader.Ok() && figures) {
        const std::string path = "figures";
        if (const json* v = reader.Member(*figures, "wayPointsScale", path, false))
            design.WayPointsScale = reader.Number(*v, path + ".wayPointsScale");
        if (const json* v = reader.Member(*figures, "yWayPointsOffset", path, false))
            design.YWayPointsOffset = reader.Number(*v, path + ".yWayPointsOffset");
        if (const json* v = reader.Member(*figures, "maxCardsCount", path, false)) {
            // The type is tested first because get throws on a value that is not a number. Reading
            // as long long lets a number too big for int fail the range test instead of being cut
            // down. The lower bound is 5 because the animation holds back 4: a maximum of 5 still
            // lets one card run, and 40 lets 36 run before the Aces are added.
            if (!v->is_number_integer() || v->get<long long>() < 5 || v->get<long long>() > 1000)
                reader.Fail(path + ".maxCardsCount", "not a whole number from 5 to 1000");
            else
                design.MaxCardsCount = int(v->get<long long>());
        }
        // Without this entry CardBack stays empty, and the animation then never makes backs for
        // cards that lack them.
        if (const json* back = reader.Member(*figures, "cardBack", path, false)) {
            CardBackTemplate cardBack;
            if (!back->is_object()) {
                reader.Fail(path + ".cardBack", "not an object");
            } else {
                if (const json* picture = reader.Member(*back, "picture", path + ".cardBack", true)) {
                    if (picture->is_string())
                        cardBack.Picture = picture->get<std::string>();
                    else
                        reader.Fail(path + ".cardBack.picture", "not a text");
                }
                if (const json* size = reader.Member(*back, "size", path + ".cardBack", false))
                    cardBack.Size = reader.Vector(*size, path + ".cardBack.size", 2, 2).XY();
                if (const json* local = reader.Member(*back, "localPosition", path + ".cardBack", false))
                    cardBack.LocalPosition = reader.Vector(*local, path + ".cardBack.localPosition", 2, 3);
            }
            design.CardBack = cardBack;
        }
        if (const json* animations = reader.Member(*figures, "animations", path, true)) {
            // An empty list is refused, so a design that parses has at least one figure to choose
            // from.
            if (!animations->is_array() || animations->empty())
                reader.Fail(path + ".animations", "needs at least one figure");
            else
                for (size_t i = 0; i < animations->size() && reader.Ok(); ++i)
                    design.WinAnimations.push_back(
                        reader.Figure((*animations)[i], path + ".animations[" + std::to_string(i) + "]"));
        }
    }
    // All or nothing: one bad entry rejects the whole design, and whatever was read before it is
    // dropped.
    if (!reader.Ok()) {
        if (error)
            *error = reader.problem;
        return std::nullopt;
    }
    return design;
}

std::optional<WinAnimationFiguresDesign> LoadWinAnimationsDesign(const std::filesystem::path& file)
{
    const auto text = Host::ReadWholeFile(file);
    // An unreadable file and an unusable one are logged differently but both answer none.
    // WinAnimationFigures::FromFile then falls back to a default design, which has no figures, so
    // the cards land at once.
    if (!text) {
        Host::Log::Error("Win animations: cannot read " + file.string() + "; the cards will land without a figure");
        return std::nullopt;
    }
    std::string error;
    auto design = ParseWinAnimationsDesign(*text, &error);
    if (!design)
        Host::Log::Error("Win animations: " + file.string() + " is not usable (" + error +
                         "); the cards will land without a figure");
    return design;
}

std::filesystem::path DefaultWinAnimationsFile()
{
    return std::filesystem::path(SPIDER_ASSETS_DIR) / "designer" / "win_animations.json";
}

} // namespace Tindra::Common
