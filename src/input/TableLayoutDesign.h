#pragma once
// The designer data of the table, read from assets/designer/layout.json: pile layouts per orientation,
// mirror offsets, the camera fit, the touch input's scene values, the card template with its face styles,
// backs and background tiles, the pile templates and the engine's table values.
//
// Reading never throws: a missing or malformed file answers none with a message saying what is wrong
// (and the loader logs it once); the composition then goes on with whatever safe look it chooses.
#include "core/Card.h"
#include "core/Deck.h"
#include "input/BackgroundBehaviour.h"
#include "input/CameraFit.h"
#include "input/CardCreator.h"
#include "input/DeckPositionManager.h"
#include "input/TouchInput.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tindra::Common {

struct TableLayoutDesign
{
    CameraFit::Design camera;
    DeckPositionDesign decks;
    TouchInputDesign touchInput;
    CardCreatorDesign cards;
    BackgroundDesign background;

    struct Piles
    {
        DeckTemplate column; // tableau columns
        DeckTemplate cell;   // foundation cells
        DeckTemplate dealer;
        DeckTemplate stock; // the Spider stock piles
    } piles;

    struct Engine
    {
        int foundationCellsCount = 8;
        int tableauCellsCount = 10;
        float playStackVerticalSpace = -0.5f; // nominal step of a column's cards
        float playMinVerticalSpace = 0.001f;  // step of a foundation cell's cards
        float bottomStackOffset = 0.3f;       // room kept free below the columns
        std::string hintHighlightPicture = "ui/hintframe";
        Host::Vec2 hintHighlightSize{1.12f, 1.52f};
        std::string foundationPlaceHolderPicture = "pile/foundation";
        Host::Vec2 foundationPlaceHolderSize{1.2f, 1.6f};
        float foundationSpiderLandscapeScale = 0.6f;
        float foundationSpiderPortraitScale = 0.8f;
        std::vector<int32_t> defaultDealOrder; // 104 card indexes, each of 0..51 twice
    } engine;
};

// error (optional) receives what is wrong, naming the offending entry.
std::optional<TableLayoutDesign> ParseTableLayoutDesign(std::string_view jsonText, std::string* error = nullptr);
// Reads and parses a file; a failure is logged with the file's path.
std::optional<TableLayoutDesign> LoadTableLayoutDesign(const std::filesystem::path& file);
// The layout file of the assets folder this build was made with.
std::filesystem::path DefaultTableLayoutFile();

} // namespace Tindra::Common
