#pragma once
// The screen-space UI layer: a canvas in UI units over the whole screen, drawn after the table.
//
// The UI toolkit lays its widgets out in UI units and hands the layer a flat list of draw commands in
// screen pixels (origin top-left, y down), each with its clip rectangle; the backend draws the list as
// given, after the table, and never decides a rectangle or a font size itself. The scale factor (screen
// pixels per UI unit) comes from a reference resolution, so that a window designed on the reference
// canvas keeps its proportions on every screen.
#include "host/Math.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Tindra::Host {

enum class UiDrawKind
{
    Image, // a picture id (nine-sliced or stretched), tinted
    Text   // one line of text at a pixel size
};

enum class UiTextAlign
{
    Left,
    Center,
    Right
};

struct UiDrawCommand
{
    UiDrawKind kind = UiDrawKind::Image;
    Rect rect; // screen pixels, x/y of the top-left corner
    Rect clip; // screen pixels, top-left; meaningful when clipped
    bool clipped = false;
    Color tint{}; // multiplied with the picture or the white text; tint.a is the opacity
    std::string pictureId;
    bool sliced = false;
    // Pixels per UI unit at this picture (the canvas scale times the widget's own scale), so the art draws
    // radii and strokes given in UI units the same on every screen.
    float pixelsPerUnit = 1;
    std::string text; // one line
    float fontPixels = 0;
    bool bold = false;
    UiTextAlign align = UiTextAlign::Center;
};

// A run of commands that moves as one picture: a window sliding in or out. Its commands are given where
// the window rests and are drawn moved by a whole number of pixels, so that the renderer may draw the
// run once into a picture of its own and only move that picture while the window slides.
struct UiGroup
{
    size_t first = 0, count = 0; // the commands it holds
    int offsetX = 0, offsetY = 0; // screen pixels, y down
    const void* owner = nullptr;  // what moves (a window): another owner's run is drawn afresh
    bool operator==(const UiGroup&) const = default;
};

class UiLayer
{
  public:
    // The canvas the designer files are drawn for.
    static constexpr float ReferenceWidth = 1080.f;
    static constexpr float ReferenceHeight = 1920.f;

    // Screen pixels per UI unit for a screen: the shorter side is matched against the reference's shorter
    // side and the longer against its longer, and the smaller ratio wins, so the reference canvas fits
    // the screen in either orientation (a landscape screen sees a 1920 x 1080 canvas widened or
    // heightened to its aspect).
    static float ScaleFactorFor(int widthPixels, int heightPixels);

    static const std::vector<UiDrawCommand>& Commands() { return _commands; }
    // The moving runs among the commands, in order and apart from each other.
    static const std::vector<UiGroup>& Groups() { return _groups; }
    // Replaces the list (the toolkit, after its layout pass). Marks the scene dirty when the list or its
    // groups differ, so an unchanged UI neither wakes nor repaints the window. Groups that do not fit the
    // list, overlap or come out of order are dropped (their commands are drawn where they are given).
    static void SetCommands(std::vector<UiDrawCommand> commands, std::vector<UiGroup> groups = {});
    static uint64_t Version() { return _version; }
    static void Reset();

  private:
    static inline std::vector<UiDrawCommand> _commands;
    static inline std::vector<UiGroup> _groups;
    static inline uint64_t _version = 1;
};

// How wide a line of text is and how tall its lines are, at a size in pixels. The toolkit wraps, fits and
// ellipsises with it, so layout is decided outside the renderer; the window installs the TrueType one,
// tests and the CLI use the deterministic headless one.
class ITextMetrics
{
  public:
    virtual ~ITextMetrics() = default;
    virtual float LineWidth(std::string_view utf8, float fontPixels, bool bold) const = 0;
    virtual float LineHeight(float fontPixels, bool bold) const = 0;
};

// Every code point 0.55 em wide (0.6 in bold), lines 1.2 em: simple enough to compute by hand in a test.
class HeadlessTextMetrics final : public ITextMetrics
{
  public:
    float LineWidth(std::string_view utf8, float fontPixels, bool bold) const override;
    float LineHeight(float fontPixels, bool bold) const override;
    static size_t CodePoints(std::string_view utf8);
};

class TextMetrics
{
  public:
    static const ITextMetrics& Get();                 // the installed metrics, else the headless ones
    static void Install(const ITextMetrics* metrics); // not owned; null restores the headless ones
};

} // namespace Tindra::Host
