/*
 * Turns designer JSON into checked values: a Theme of colours and fonts, and a WindowLayout
 * holding settings and widget trees. Load reads a file through ReadJson and passes the object to
 * Parse, which reads the window settings itself and gives the portrait and landscape trees to
 * Reader::Element, which recurses into children. The first fault throws with its element path;
 * Parse and ParseElement catch it, and the half-built tree is freed as the stack unwinds. The
 * Theme must be filled beforehand, because colour names are resolved during parsing and widgets
 * keep the resulting values.
 */
#include "ui/LayoutFile.h"

#include "host/ReadFile.h"

#include <nlohmann/json.hpp>

#include <set>
#include <stdexcept>

namespace Tindra::UI {

using Json = nlohmann::json;

namespace {

// A fault in a layout, with the element path it was found at.
struct LayoutError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Accepts exactly 7 or 9 characters, '#' included, and answers none for anything else. Each pair
// of digits becomes a channel divided by 255: "#FF8000" reads 255, 128 and 0 and gives about (1,
// 0.5, 0) with alpha 1.
std::optional<Color> ParseHex(const std::string& s)
{
    if (s.empty() || s[0] != '#' || (s.size() != 7 && s.size() != 9))
        return std::nullopt;
    // Alpha starts at 255, so the six-digit form, which never writes v[3], is opaque.
    unsigned v[4] = {0, 0, 0, 255};
    // i steps over digit pairs and the +1 skips the '#': i = 0, 2, 4 for seven characters, and
    // also 6 for nine.
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        const std::string byte = s.substr(i + 1, 2);
        // stoul alone would accept a sign or leading space and stop quietly at a bad second digit,
        // reading "1g" as 1. Testing both characters first also means it cannot throw here.
        if (byte.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return std::nullopt;
        v[i / 2] = unsigned(std::stoul(byte, nullptr, 16));
    }
    return Color{float(v[0]) / 255.f, float(v[1]) / 255.f, float(v[2]) / 255.f, float(v[3]) / 255.f};
}

// Builds widgets from JSON and throws LayoutError at the first fault. The static helpers share one
// contract: a missing key gives the fallback, while a key that is present with the wrong type,
// null included, is an error. Parse uses the same helpers for the window's own settings.
class Reader
{
  public:
    Reader(const Theme& theme) : _theme(theme) {}

    // Parses one element and, through recursion, everything below it. path is the parent's path
    // and serves error messages; it is empty for a tree parsed on its own. The caller owns the
    // returned widget, which is never null, since faults leave by exception.
    std::unique_ptr<Widget> Element(const Json& j, const std::string& path)
    {
        if (!j.is_object())
            throw LayoutError(path + ": an element is a JSON object");
        // Every property an element may carry. A key read further down must also be listed here,
        // or files that use it are refused.
        static const std::set<std::string> known = {"name",
                                                    "kind",
                                                    "active",
                                                    "anchorMin",
                                                    "anchorMax",
                                                    "pivot",
                                                    "pos",
                                                    "size",
                                                    "offsetMin",
                                                    "offsetMax",
                                                    "stretch",
                                                    "scale",
                                                    "image",
                                                    "text",
                                                    "button",
                                                    "toggle",
                                                    "scroll",
                                                    "layout",
                                                    "element",
                                                    "fit",
                                                    "group",
                                                    "contentAnchor",
                                                    "inRightUseOnlyMax",
                                                    "heightWithContent",
                                                    "children"};
        // The name is read before the rest because later messages are built on it. '/' is refused
        // since it separates the names in a path such as "Panel/Ok", which is how the window's
        // "panel" setting finds a widget.
        const std::string name = String(j, "name", path, "");
        if (name.empty() || name.find('/') != std::string::npos)
            throw LayoutError(path + ": every element needs a \"name\" without '/'");
        const std::string here = path.empty() ? name : path + "/" + name;
        // A misspelt key stops the load here instead of being ignored and leaving a default in its
        // place.
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!known.count(it.key()))
                throw LayoutError(here + ": unknown property \"" + it.key() + "\"");
        // An element without "kind" is a panel. The kind also decides below which parts are
        // created even when their object is left out.
        const std::string kindName = String(j, "kind", here, "panel");
        static const std::map<std::string, WidgetKind> kinds = {
            {"panel", WidgetKind::Panel},   {"image", WidgetKind::Image},   {"label", WidgetKind::Label},
            {"button", WidgetKind::Button}, {"toggle", WidgetKind::Toggle}, {"scroll", WidgetKind::Scroll}};
        const auto kind = kinds.find(kindName);
        if (kind == kinds.end())
            throw LayoutError(here + ": unknown kind \"" + kindName +
                              "\" (valid: panel, image, label, button, toggle, scroll)");
        auto w = std::make_unique<Widget>(name, kind->second);
        w->active = Bool(j, "active", here, true);
        RectTransform& rt = w->rt;
        // Stretch goes first so that it acts as a preset: the reads below use the rect's current
        // values as fallbacks, so an explicit anchor, pivot, size or position overrides it and an
        // absent one keeps it.
        if (Bool(j, "stretch", here, false))
            rt.Stretch();
        rt.anchorMin = V2(j, "anchorMin", here, rt.anchorMin);
        rt.anchorMax = V2(j, "anchorMax", here, rt.anchorMax);
        rt.pivot = V2(j, "pivot", here, rt.pivot);
        rt.sizeDelta = V2(j, "size", here, rt.sizeDelta);
        rt.anchoredPosition = V2(j, "pos", here, rt.anchoredPosition);
        // Offsets come after anchors, pivot, size and position, so they adjust a rect where those
        // are already set. They are applied only when given, because a fallback of zero would
        // otherwise overwrite the size and position read above.
        if (j.contains("offsetMin"))
            rt.SetOffsetMin(V2(j, "offsetMin", here, {}));
        if (j.contains("offsetMax"))
            rt.SetOffsetMax(V2(j, "offsetMax", here, {}));
        rt.scale = V2(j, "scale", here, rt.scale);

        if (const Json* p = Part(j, "image", here)) {
            ImagePart img;
            img.picture = String(*p, "picture", here + ".image", img.picture);
            img.color = ColorOf(*p, "color", here + ".image", img.color);
            // Without "sliced", a picture is sliced unless it is "ui/white", "ui/circle" or starts
            // with "ui/icon"; rfind with position 0 tests just the prefix. So "ui/frame" defaults
            // to true and "ui/icon-gear" to false, and the file can override either.
            img.sliced =
                Bool(*p, "sliced", here + ".image",
                     img.picture != "ui/white" && img.picture.rfind("ui/icon", 0) != 0 && img.picture != "ui/circle");
            img.raycast = Bool(*p, "raycast", here + ".image", false);
            w->image = img;
        }
        if (const Json* p = Part(j, "text", here)) {
            TextPart t;
            const std::string at = here + ".text";
            t.text = String(*p, "value", at, "");
            t.term = String(*p, "term", at, "");
            // "size" here is a range of text sizes, not a width and height. [12, 20] sets minSize
            // 12 and maxSize 20, [18, 18] is accepted as a single size, and [0, 20] or [20, 12] is
            // refused. Without the key, TextPart's own defaults stay.
            if (p->contains("size")) {
                const Vec2 size = V2(*p, "size", at, {});
                t.minSize = size.x, t.maxSize = size.y;
                if (t.minSize <= 0 || t.maxSize < t.minSize)
                    throw LayoutError(at + ".size: [min, max] with 0 < min <= max");
            }
            // When the theme has no "text" entry, a default-constructed Color is used, so a sparse
            // theme does not fail the load.
            t.color = ColorOf(*p, "color", at, _theme.Resolve("text").value_or(Color{}));
            t.bold = Bool(*p, "bold", at, false);
            t.boldHeadings = Bool(*p, "boldHeadings", at, false);
            // Center is what TextPart already holds when neither branch assigns; the last branch
            // is there to refuse unknown words. Overflow handles "wrap" the same way.
            const std::string align = String(*p, "align", at, "center");
            if (align == "left")
                t.align = Host::UiTextAlign::Left;
            else if (align == "right")
                t.align = Host::UiTextAlign::Right;
            else if (align != "center")
                throw LayoutError(at + ".align: \"" + align + "\" is not one of left, center, right");
            const std::string overflow = String(*p, "overflow", at, "wrap");
            if (overflow == "ellipsis")
                t.overflow = TextOverflow::Ellipsis;
            else if (overflow != "wrap")
                throw LayoutError(at + ".overflow: \"" + overflow + "\" is not one of wrap, ellipsis");
            w->text = t;
        }
        // The button kind always receives a ButtonPart, even with no "button" object, and any
        // other kind gains one by supplying the object. Toggle and scroll below follow the same
        // rule.
        if (kind->second == WidgetKind::Button || j.contains("button")) {
            ButtonPart b;
            // empty stands in for a missing object so that the reads below all take their
            // fallbacks. It is a named local because p is a reference to it and must not outlive
            // it.
            const Json empty = Json::object();
            const Json& p = j.contains("button") ? j["button"] : empty;
            if (!p.is_object())
                throw LayoutError(here + ".button: an object");
            b.interactable = Bool(p, "interactable", here + ".button", true);
            b.tintChildren = Bool(p, "tintChildren", here + ".button", false);
            // The fallbacks are the tints ButtonPart is constructed with, so a file can change one
            // state and leave the other three.
            b.tints.normal = ColorOf(p, "normal", here + ".button", b.tints.normal);
            b.tints.highlighted = ColorOf(p, "highlighted", here + ".button", b.tints.highlighted);
            b.tints.pressed = ColorOf(p, "pressed", here + ".button", b.tints.pressed);
            b.tints.disabled = ColorOf(p, "disabled", here + ".button", b.tints.disabled);
            w->button = b;
        }
        if (kind->second == WidgetKind::Toggle || j.contains("toggle")) {
            TogglePart t;
            const Json empty = Json::object();
            const Json& p = j.contains("toggle") ? j["toggle"] : empty;
            const std::string at = here + ".toggle";
            t.on = Bool(p, "on", at, false);
            t.group = String(p, "group", at, "");
            // The default depends on the group, so the group must be read first. A lone toggle can
            // be switched off again by tapping; a grouped one cannot, which makes the group act
            // like radio buttons. UIEventSystem::Release enforces this flag.
            t.allowSwitchOff = Bool(p, "allowSwitchOff", at, t.group.empty());
            // Three levels of default: the file's value, then the theme's entry, then the built-in
            // colour when the theme lacks that name.
            t.onColor = ColorOf(p, "onColor", at, _theme.Resolve("accent").value_or(Color{0.2f, 0.6f, 0.3f, 1}));
            t.offColor = ColorOf(p, "offColor", at, _theme.Resolve("neutral").value_or(Color{0.5f, 0.5f, 0.5f, 1}));
            t.knobColor = ColorOf(p, "knobColor", at, Color{1, 1, 1, 1});
            const std::string style = String(p, "style", at, "switch");
            if (style != "switch" && style != "tab")
                throw LayoutError(at + ".style: \"" + style + "\" is not one of switch, tab");
            t.tab = style == "tab";
            t.onTextColor = ColorOf(p, "onTextColor", at, _theme.Resolve("accentText").value_or(Color{1, 1, 1, 1}));
            t.offTextColor = ColorOf(p, "offTextColor", at, _theme.Resolve("text").value_or(Color{0, 0, 0, 1}));
            w->toggle = t;
        }
        if (kind->second == WidgetKind::Scroll || j.contains("scroll")) {
            ScrollPart s;
            const Json empty = Json::object();
            const Json& p = j.contains("scroll") ? j["scroll"] : empty;
            const std::string at = here + ".scroll";
            s.vertical = Bool(p, "vertical", at, true);
            s.horizontal = Bool(p, "horizontal", at, false);
            s.inertia = Bool(p, "inertia", at, true);
            s.elastic = Bool(p, "elastic", at, true);
            s.scrollbar = Bool(p, "scrollbar", at, true);
            s.decelerationRate = Number(p, "decelerationRate", at, s.decelerationRate);
            // The theme's "scrollbar" colour comes before the one built into ScrollPart, which
            // remains as the last resort.
            s.scrollbarColor = ColorOf(p, "scrollbarColor", at, _theme.Resolve("scrollbar").value_or(s.scrollbarColor));
            w->scroll = s;
        }
        if (const Json* p = Part(j, "layout", here)) {
            LayoutGroupPart g;
            const std::string at = here + ".layout";
            // Direction is read before the expand flags because their defaults depend on it.
            const std::string dir = String(*p, "direction", at, "vertical");
            if (dir == "horizontal")
                g.direction = LayoutDirection::Horizontal;
            else if (dir != "vertical")
                throw LayoutError(at + ".direction: \"" + dir + "\" is not one of horizontal, vertical");
            // A single number pads all four sides. An array is ordered left, right, top, bottom,
            // so [8, 8, 4, 2] gives 8 at both sides, 4 at the top and 2 at the bottom. Any other
            // length, or a non-number among the four, is an error.
            if (p->contains("padding")) {
                const Json& pad = (*p)["padding"];
                if (pad.is_number()) {
                    g.paddingLeft = g.paddingRight = g.paddingTop = g.paddingBottom = pad.get<float>();
                } else if (pad.is_array() && pad.size() == 4 &&
                           std::all_of(pad.begin(), pad.end(), [](const Json& v) { return v.is_number(); })) {
                    g.paddingLeft = pad[0], g.paddingRight = pad[1], g.paddingTop = pad[2], g.paddingBottom = pad[3];
                } else {
                    throw LayoutError(at + ".padding: a number or [left, right, top, bottom]");
                }
            }
            g.spacing = Number(*p, "spacing", at, 0);
            g.childAlignment = V2(*p, "childAlignment", at, g.childAlignment);
            g.controlWidth = Bool(*p, "controlWidth", at, true);
            g.controlHeight = Bool(*p, "controlHeight", at, true);
            // By default children expand across the direction of the group: a vertical group
            // widens them and a horizontal one heightens them. An explicit flag wins over this.
            g.expandWidth = Bool(*p, "expandWidth", at, g.direction == LayoutDirection::Vertical);
            g.expandHeight = Bool(*p, "expandHeight", at, g.direction == LayoutDirection::Horizontal);
            w->layoutGroup = g;
        }
        if (const Json* p = Part(j, "element", here)) {
            LayoutElementPart e;
            const std::string at = here + ".element";
            // A missing size is stored as -1, which keeps it distinct from an explicit 0.
            e.minWidth = Number(*p, "minWidth", at, -1);
            e.minHeight = Number(*p, "minHeight", at, -1);
            e.preferredWidth = Number(*p, "preferredWidth", at, -1);
            e.preferredHeight = Number(*p, "preferredHeight", at, -1);
            e.flexibleWidth = Number(*p, "flexibleWidth", at, -1);
            e.flexibleHeight = Number(*p, "flexibleHeight", at, -1);
            e.ignoreLayout = Bool(*p, "ignoreLayout", at, false);
            w->layoutElement = e;
        }
        if (const Json* p = Part(j, "fit", here)) {
            SizeFitterPart f;
            // Both axes default to "none", so an empty "fit" object creates a fitter with both
            // axes off.
            f.horizontal = String(*p, "horizontal", here + ".fit", "none") == "preferred";
            f.vertical = String(*p, "vertical", here + ".fit", "none") == "preferred";
            w->fitter = f;
        }
        if (const Json* p = Part(j, "group", here)) {
            AlphaGroupPart g;
            g.alpha = Number(*p, "alpha", here + ".group", 1);
            g.interactable = Bool(*p, "interactable", here + ".group", true);
            g.blocksRaycasts = Bool(*p, "blocksRaycasts", here + ".group", true);
            w->group = g;
        }
        // The names are case-sensitive: "Top" matches and "top" is refused with the list of valid
        // words.
        if (j.contains("contentAnchor")) {
            const std::string a = String(j, "contentAnchor", here, "");
            static const std::map<std::string, ContentAnchor> anchors = {{"Top", ContentAnchor::Top},
                                                                         {"Bottom", ContentAnchor::Bottom},
                                                                         {"Left", ContentAnchor::Left},
                                                                         {"Right", ContentAnchor::Right}};
            const auto it = anchors.find(a);
            if (it == anchors.end())
                throw LayoutError(here + ".contentAnchor: \"" + a + "\" is not one of Top, Bottom, Left, Right");
            w->contentAnchor = it->second;
        }
        w->inRightUseOnlyMax = Bool(j, "inRightUseOnlyMax", here, false);
        // Assigned only when the key is present; otherwise the widget keeps the value it was
        // constructed with.
        if (j.contains("heightWithContent"))
            w->heightWithContent = Bool(j, "heightWithContent", here, true);
        if (j.contains("children")) {
            if (!j["children"].is_array())
                throw LayoutError(here + ".children: an array of elements");
            // Names must be unique among siblings so that a path leads to one widget. The set is
            // local to this element, so two different parents may both have a child called "Icon".
            std::set<std::string> names;
            for (const Json& c : j["children"]) {
                // here becomes the child's parent path, so a fault three levels down is still
                // reported with its full path. The child belongs to this frame until Add takes it
                // over.
                auto child = Element(c, here);
                if (!names.insert(child->name).second)
                    throw LayoutError(here + "/" + child->name + ": two children share this name");
                w->Add(std::move(child));
            }
        }
        return w;
    }

    // Gives a pointer into j, or null when the key is absent, so callers can test and use it in
    // one if. The pointer is valid only as long as j is.
    static const Json* Part(const Json& j, const char* key, const std::string& path)
    {
        // contains must come first: on a const Json, operator[] with a missing key is undefined
        // behaviour. The other helpers test in the same order for the same reason.
        if (!j.contains(key))
            return nullptr;
        if (!j[key].is_object())
            throw LayoutError(path + "." + key + ": an object");
        return &j[key];
    }
    static std::string String(const Json& j, const char* key, const std::string& path, std::string fallback)
    {
        if (!j.contains(key))
            return fallback;
        if (!j[key].is_string())
            throw LayoutError(path + "." + key + ": a string");
        return j[key].get<std::string>();
    }
    static bool Bool(const Json& j, const char* key, const std::string& path, bool fallback)
    {
        if (!j.contains(key))
            return fallback;
        if (!j[key].is_boolean())
            throw LayoutError(path + "." + key + ": true or false");
        return j[key].get<bool>();
    }
    // Integers and fractions are both accepted and converted to float.
    static float Number(const Json& j, const char* key, const std::string& path, float fallback)
    {
        if (!j.contains(key))
            return fallback;
        if (!j[key].is_number())
            throw LayoutError(path + "." + key + ": a number");
        return j[key].get<float>();
    }
    // Takes an array of exactly two numbers: [10, 20.5] is accepted, while [10] and [10, 20, 30]
    // are errors.
    static Vec2 V2(const Json& j, const char* key, const std::string& path, Vec2 fallback)
    {
        if (!j.contains(key))
            return fallback;
        const Json& v = j[key];
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
            throw LayoutError(path + "." + key + ": [x, y] of numbers");
        return {v[0].get<float>(), v[1].get<float>()};
    }
    // Not static like the other helpers, because names are looked up in the theme. The fallback is
    // a finished Color and is returned without a lookup; a name that the theme lacks is an error,
    // not a reason to fall back.
    Color ColorOf(const Json& j, const char* key, const std::string& path, Color fallback) const
    {
        if (!j.contains(key))
            return fallback;
        if (!j[key].is_string())
            throw LayoutError(path + "." + key + ": a theme colour name or \"#RRGGBB[AA]\"");
        const auto c = _theme.Resolve(j[key].get<std::string>());
        if (!c)
            throw LayoutError(path + "." + key + ": \"" + j[key].get<std::string>() +
                              "\" is neither a theme colour nor \"#RRGGBB[AA]\"");
        return *c;
    }

  private:
    // Held by reference, so the Theme must outlive the Reader. ParseElement and Parse meet this by
    // keeping the Reader local to the call.
    const Theme& _theme;
};

// Reads a whole file and insists on an object at the top level, which lets Theme::Load and
// LayoutFile::Load look up keys at once. A failure returns none and fills error if the caller
// passed one.
std::optional<Json> ReadJson(const std::filesystem::path& file, std::string* error)
{
    const auto text = Host::ReadWholeFile(file);
    if (!text) {
        if (error)
            *error = file.filename().string() + ": cannot be read";
        return std::nullopt;
    }
    // The last argument turns off the library's exceptions, so a syntax error comes back as a
    // discarded value and is reported below together with a wrong top-level type.
    Json j = Json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        if (error)
            *error = file.filename().string() + ": not a JSON object";
        return std::nullopt;
    }
    return j;
}

} // namespace

// Names are tried before hex, so an entry in colors wins over reading the same string as a colour
// code. The lookup is case-sensitive.
std::optional<Color> Theme::Resolve(const std::string& value) const
{
    if (const auto it = colors.find(value); it != colors.end())
        return it->second;
    return ParseHex(value);
}

std::filesystem::path Theme::PathIn(const std::filesystem::path& designerFolder)
{
    return designerFolder / "ui-theme.json";
}

// Both sections are optional: without "colors" the map stays empty, and without "fonts" the
// default file names stay. A fault in either gives up the whole theme, not just the bad entry.
std::optional<Theme> Theme::Load(const std::filesystem::path& file, std::string* error)
{
    auto j = ReadJson(file, error);
    if (!j)
        return std::nullopt;
    Theme theme;
    const std::string name = file.filename().string();
    if (j->contains("colors")) {
        const Json& colors = (*j)["colors"];
        if (!colors.is_object()) {
            if (error)
                *error = name + ": colors: an object of \"#RRGGBB[AA]\"";
            return std::nullopt;
        }
        for (auto it = colors.begin(); it != colors.end(); ++it) {
            // ParseHex is used rather than Resolve, so a theme colour cannot refer to another by
            // name and the order of entries does not matter. A non-string value takes the same
            // error path as a bad code.
            const auto c = it.value().is_string() ? ParseHex(it.value().get<std::string>()) : std::nullopt;
            if (!c) {
                if (error)
                    *error = name + ": colors." + it.key() + ": \"#RRGGBB[AA]\"";
                return std::nullopt;
            }
            theme.colors[it.key()] = *c;
        }
    }
    if (j->contains("fonts")) {
        const Json& fonts = (*j)["fonts"];
        // The object test comes first because value() throws on other types. A missing font yields
        // a null Json, which is not a string, so the two fonts must be given together.
        if (!fonts.is_object() || !fonts.value("regular", Json()).is_string() ||
            !fonts.value("bold", Json()).is_string()) {
            if (error)
                *error = name + ": fonts: {\"regular\": file, \"bold\": file}";
            return std::nullopt;
        }
        theme.fontRegular = fonts["regular"].get<std::string>();
        theme.fontBold = fonts["bold"].get<std::string>();
    }
    return theme;
}

std::filesystem::path LayoutFile::PathOf(const std::filesystem::path& designerFolder, const std::string& windowName)
{
    return designerFolder / "windows" / (windowName + ".json");
}

std::unique_ptr<Widget> LayoutFile::ParseElement(const Json& json, const Theme& theme, std::string* error)
{
    try {
        // The empty path makes messages start at the element's own name instead of at "portrait"
        // or "landscape".
        Reader reader(theme);
        return reader.Element(json, "");
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
        return nullptr;
    }
}

// Works on JSON already in memory; fileName is used just as the prefix of error messages. Settings
// are read first, then the trees, then the checks that need both.
std::optional<WindowLayout> LayoutFile::Parse(const Json& j, const std::string& fileName, const Theme& theme,
                                              std::string* error)
{
    try {
        Reader reader(theme);
        WindowLayout layout;
        layout.name = Reader::String(j, "window", "", "");
        if (layout.name.empty())
            throw LayoutError("window: the window's class name is missing");
        WindowSettings& s = layout.settings;
        const std::string mode = Reader::String(j, "mode", "", "Overlay");
        if (mode == "Fullscreen")
            s.mode = WindowMode::Fullscreen;
        else if (mode != "Overlay")
            throw LayoutError("mode: \"" + mode + "\" is not one of Fullscreen, Overlay");
        static const std::map<std::string, ScreenEdge> edges = {{"Bottom", ScreenEdge::Bottom},
                                                                {"Top", ScreenEdge::Top},
                                                                {"Left", ScreenEdge::Left},
                                                                {"Right", ScreenEdge::Right}};
        const std::string edge = Reader::String(j, "edge", "", "Bottom");
        if (!edges.count(edge))
            throw LayoutError("edge: \"" + edge + "\" is not one of Bottom, Top, Left, Right");
        s.edge = edges.at(edge);
        s.isEscapable = Reader::Bool(j, "escapable", "", true);
        s.ignoreBanner = Reader::Bool(j, "ignoreBanner", "", false);
        s.ignoreSafeAreaByX = Reader::Bool(j, "ignoreSafeAreaByX", "", true);
        s.ignoreSafeAreaByY = Reader::Bool(j, "ignoreSafeAreaByY", "", false);
        // The presence of a "fade" object is what turns the backdrop on. An empty one gives black
        // at alpha 0.75.
        if (const Json* fade = Reader::Part(j, "fade", "")) {
            s.hasFade = true;
            const std::optional<Color> c = theme.Resolve(Reader::String(*fade, "color", "fade", "#000000"));
            if (!c)
                throw LayoutError("fade.color: neither a theme colour nor \"#RRGGBB[AA]\"");
            s.fadeColor = *c;
            s.fadeAlpha = Reader::Number(*fade, "alpha", "fade", 0.75f);
        }
        const std::string variant = Reader::String(j, "variant", "", "plain");
        if (variant == "scaled")
            s.variant = WindowVariant::Scaled;
        else if (variant == "compressed")
            s.variant = WindowVariant::Compressed;
        else if (variant != "plain")
            throw LayoutError("variant: \"" + variant + "\" is not one of plain, scaled, compressed");
        s.panel = Reader::String(j, "panel", "", "");
        // The two resizing variants need a panel to work on, so they cannot leave it out. A plain
        // window may still name one, and it is then checked below as well.
        if (s.variant != WindowVariant::Plain && s.panel.empty())
            throw LayoutError("panel: a scaled or compressed window names its inner panel");
        // These three fall back to the defaults in WindowSettings and are read for any variant.
        s.offsetPercent = Reader::Number(j, "offsetPercent", "", s.offsetPercent);
        s.landscapeOffsetPercent = Reader::Number(j, "landscapeOffsetPercent", "", s.landscapeOffsetPercent);
        s.offset = Reader::Number(j, "offset", "", s.offset);
        if (!j.contains("portrait"))
            throw LayoutError("portrait: every window file has a \"portrait\" layout");
        layout.portrait = reader.Element(j["portrait"], "portrait");
        if (j.contains("landscape"))
            layout.landscape = reader.Element(j["landscape"], "landscape");
        // This can run only once the trees exist. The path has to lead to a widget in both
        // orientations, since either tree may be the one shown; a missing landscape tree is
        // skipped because portrait serves for it.
        if (!s.panel.empty()) {
            if (!layout.portrait->Find(s.panel))
                throw LayoutError("portrait/" + s.panel + ": the panel named by \"panel\" is missing");
            if (layout.landscape && !layout.landscape->Find(s.panel))
                throw LayoutError("landscape/" + s.panel + ": the panel named by \"panel\" is missing");
        }
        return layout;
    } catch (const std::exception& e) {
        // Catches LayoutError and the JSON library's own exceptions alike, and the partly filled
        // layout has already been destroyed by now.
        if (error)
            *error = fileName + ": " + e.what();
        return std::nullopt;
    }
}

// Reports every unknown picture instead of stopping at the first, so one run lists them all. An
// empty result means that known accepted each picture. Portrait faults come before landscape ones.
std::vector<std::string> LayoutFile::UnknownPictures(const WindowLayout& layout,
                                                     const std::function<bool(std::string_view)>& known)
{
    std::vector<std::string> faults;
    auto walk = [&](Widget* tree, const std::string& orientation) {
        // A window without a landscape layout passes null here.
        if (!tree)
            return;
        tree->ForEach([&](Widget& w) {
            if (w.image && !known(w.image->picture)) {
                // The path below the root does not include the root itself, so the tree's name is
                // put in front. For the root an empty path is handled separately, to avoid a
                // trailing '/'.
                const std::string below = w.PathFrom(tree);
                faults.push_back(orientation + "/" + tree->name + (below.empty() ? "" : "/" + below) +
                                 ": unknown picture \"" + w.image->picture + "\"");
            }
        });
    };
    walk(layout.portrait.get(), "portrait");
    walk(layout.landscape.get(), "landscape");
    return faults;
}

// Joins the two steps; an error from reading and one from parsing both start with the same bare
// file name.
std::optional<WindowLayout> LayoutFile::Load(const std::filesystem::path& file, const Theme& theme, std::string* error)
{
    auto j = ReadJson(file, error);
    if (!j)
        return std::nullopt;
    return Parse(*j, file.filename().string(), theme, error);
}

} // namespace Tindra::UI
