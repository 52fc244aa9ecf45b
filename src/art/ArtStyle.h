#pragma once
// The art style parameters read from assets/designer/art.json: face styles, card backs, table
// backgrounds and the table's frames and slots. Every field has a default in code, so a missing or
// partial file still gives complete (if plain) art; each list's "defaults" object is merged under each of
// its entries, which keeps the file to what makes a style different.
#include "art/Canvas.h"

#include <string>
#include <vector>

namespace Tindra::Art {

struct FaceStyle
{
    std::string name = "Classic";
    Rgba suitColors[4] = {
        {0.78f, 0.06f, 0.14f, 1}, {0.78f, 0.06f, 0.14f, 1}, {0.1f, 0.1f, 0.12f, 1}, {0.1f, 0.1f, 0.12f, 1}};
    Rgba rankRed{0.78f, 0.06f, 0.14f, 1};
    Rgba rankBlack{0.1f, 0.1f, 0.12f, 1};
    std::string rankFont = "DejaVuSerif-Bold.ttf";
    float rankSquash = 0.78f; // how far a wide rank ("10") may be narrowed before it shrinks

    // The card's front body.
    Rgba basisTop{1, 1, 1, 1};
    Rgba basisBottom{0.95f, 0.95f, 0.93f, 1};
    Rgba basisBorder{0.55f, 0.55f, 0.58f, 1};
    float basisBorderWidth = 0.012f; // fraction of the card width
    Rgba basisFrame{0, 0, 0, 0};     // an inner decorative line; transparent = none
    float basisFrameInset = 0.05f;   // fraction of the width

    // Pips, the ace and the corner suit.
    float pipScale = 1.f;
    std::string pipFinish = "gradient"; // flat | gradient | outline | emboss
    Rgba pipOutline{0, 0, 0, 0.85f};
    float pipOutlineWidth = 0.06f; // fraction of the pip height
    float aceScale = 1.f;
    std::string aceOrnament = "ring"; // none | ring | filigree
    bool aceOrnamentAllSuits = false; // otherwise only the Ace of Spades wears it

    // Jack, Queen, King.
    std::string courtKind = "figure"; // figure | letter
    Rgba robeRed{0.72f, 0.1f, 0.16f, 1};
    Rgba robeBlack{0.14f, 0.24f, 0.52f, 1};
    Rgba trim{0.86f, 0.66f, 0.16f, 1};
    Rgba skin{0.98f, 0.86f, 0.72f, 1};
    Rgba hair{0.36f, 0.22f, 0.12f, 1};
    Rgba line{0.13f, 0.12f, 0.14f, 1};
    Rgba panel{0.99f, 0.96f, 0.88f, 1};
    Rgba panelBorder{0.78f, 0.66f, 0.38f, 1};
    std::string courtFont = "DejaVuSerif-Bold.ttf";
};

struct BackStyle
{
    std::string name = "Blue lattice";
    std::string pattern = "lattice"; // lattice | dots | chevron | rings | deco | waves | scales | web
    Rgba base{0.1f, 0.27f, 0.6f, 1};
    Rgba base2{0.06f, 0.18f, 0.45f, 1}; // the panel's gradient runs from base (centre) to base2 (rim)
    Rgba line{0.55f, 0.7f, 0.95f, 0.7f};
    Rgba accent{0.95f, 0.95f, 1, 1};
    Rgba border{1, 1, 1, 1};
    float borderWidth = 0.055f;  // fraction of the width
    float scale = 0.12f;         // pattern cell, fraction of the width
    std::string emblem = "none"; // none | spider
    Rgba emblemColor{1, 1, 1, 0.9f};
};

struct TableStyle
{
    std::string name = "Green felt";
    std::string kind = "felt"; // felt | gradient | wood | pattern | linen
    Rgba centre{0.12f, 0.48f, 0.26f, 1};
    Rgba edge{0.04f, 0.25f, 0.13f, 1};
    Rgba accent{1, 1, 1, 0.04f};
    float vignette = 0.6f;
    float noise = 0.025f;
    float patternScale = 0.08f; // fraction of the shorter side
};

struct UiStyle
{
    Rgba highlight{1.f, 0.86f, 0.3f, 1};
    float highlightWorldUnits = 0.1f; // glow width of the sliced frame
    Rgba hint{0.35f, 0.85f, 1.f, 1};
    float hintWorldUnits = 0.06f;
    Rgba slotFill{1, 1, 1, 0.08f};
    Rgba slotLine{1, 1, 1, 0.35f};
    float slotLineFraction = 0.025f; // of the slot width
    Rgba overlay{0.05f, 0.05f, 0.1f, 0.45f};
    Rgba shadow{0, 0, 0, 0.35f};
    Rgba foundationFill{0, 0, 0, 0.16f};
    Rgba foundationLine{1, 1, 1, 0.22f};
    Rgba emblem{1, 1, 1, 0.22f};
};

struct ArtSet
{
    float cornerRadius = 0.075f; // of the card width: basis, backs, overlay, shadow and slots share it
    std::vector<FaceStyle> faces;
    std::vector<BackStyle> backs;
    std::vector<TableStyle> tables;
    UiStyle ui;

    static constexpr int FaceStyleCount = 17;
    static constexpr int BackCount = 8;
    static constexpr int TableCount = 9;

    // Styles past the end of a short list fall back to the first one (or the code default).
    const FaceStyle& Face(int index) const;
    const BackStyle& Back(int index) const;
    const TableStyle& Table(int index) const;

    // Reads the file; on a missing or broken file logs once and returns the code defaults.
    static ArtSet Load(const std::string& path);
    static ArtSet FromJsonText(const std::string& text, std::string* error = nullptr);
    static std::string DefaultPath(); // assets/designer/art.json
};

// "#rrggbb" or "#rrggbbaa"; false for anything else.
bool ParseHexColor(const std::string& text, Rgba& out);

} // namespace Tindra::Art
