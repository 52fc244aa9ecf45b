#pragma once
// Window layouts as designer data: one JSON file per window (assets/designer/windows/<Name>.json) and
// the shared theme (assets/designer/ui-theme.json). The format is described in docs/ui-toolkit.md.
// Loading either builds the whole tree or answers why not, naming the file and the element; a caller
// never sees half a window.
#include "ui/UITypes.h"
#include "ui/Widget.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tindra::UI {

struct Theme
{
    std::map<std::string, Color> colors; // "accent", "neutral", "panel", "text" ...
    std::string fontRegular = "DejaVuSans.ttf";
    std::string fontBold = "DejaVuSans-Bold.ttf";

    // A theme name or "#RRGGBB" / "#RRGGBBAA"; none when it is neither.
    std::optional<Color> Resolve(const std::string& value) const;

    static std::optional<Theme> Load(const std::filesystem::path& file, std::string* error = nullptr);
    static std::filesystem::path PathIn(const std::filesystem::path& designerFolder); // <folder>/ui-theme.json
};

enum class WindowVariant
{
    Plain,
    Scaled,
    Compressed
};

// What a window file says about the window itself, beside its element trees.
struct WindowSettings
{
    WindowMode mode = WindowMode::Overlay;
    ScreenEdge edge = ScreenEdge::Bottom;
    bool isEscapable = true;
    bool ignoreBanner = false;
    bool ignoreSafeAreaByX = true;
    bool ignoreSafeAreaByY = false;
    bool hasFade = false;
    Color fadeColor{0, 0, 0, 1};
    float fadeAlpha = 0.75f; // the backdrop's alpha when shown
    WindowVariant variant = WindowVariant::Plain;
    std::string panel; // path of the inner panel that scaled and compressed windows resize
    float offsetPercent = 0.03f, landscapeOffsetPercent = 0.15f; // scaled
    float offset = 40.f;                                         // compressed
};

struct WindowLayout
{
    std::string name;
    WindowSettings settings;
    std::unique_ptr<Widget> portrait;  // the content area's tree
    std::unique_ptr<Widget> landscape; // null: the portrait tree serves both
};

class LayoutFile
{
  public:
    // <designer folder>/windows/<window name>.json
    static std::filesystem::path PathOf(const std::filesystem::path& designerFolder, const std::string& windowName);

    // The whole window, or none with `error` naming the file and the element ("AlertWindow.json:
    // portrait/Panel/Ok: unknown kind \"buton\"").
    static std::optional<WindowLayout> Load(const std::filesystem::path& file, const Theme& theme,
                                            std::string* error = nullptr);
    static std::optional<WindowLayout> Parse(const nlohmann::json& json, const std::string& fileName,
                                             const Theme& theme, std::string* error = nullptr);
    // "portrait/Content/Panel/Icon: unknown picture \"ui/icn/x\"" for every picture id that `known`
    // refuses, in tree order.
    static std::vector<std::string> UnknownPictures(const WindowLayout& layout,
                                                    const std::function<bool(std::string_view)>& known);
    // One element tree (an element object with its children).
    static std::unique_ptr<Widget> ParseElement(const nlohmann::json& json, const Theme& theme, std::string* error);
};

} // namespace Tindra::UI
