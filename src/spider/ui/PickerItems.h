#pragma once
// The choices of the settings window's three pickers (card face, card back, table), as the designer lists
// them in assets/designer/pickers.json: the item at position n stands for the enumeration value n. Each
// item's picture is drawn by the game's own art: a card back or a table tile directly, a face style as a
// small fan of real cards composed from the table's face templates, so the preview is exactly what the
// table will show. Main thread only.
#include "ui/Widget.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Tindra::Common {
struct CardCreatorDesign;
}

namespace Tindra::UI {

struct PickerItem
{
    std::string name;         // in analytics
    std::string term;         // localisation term of the row title
    std::string icon;         // picture id of the picker row; empty for a face style (composed)
    std::string settingsIcon; // picture id shown in the settings window; empty for a face style
    int index = 0;
};

struct PickerSettings
{
    std::vector<PickerItem> items;
    // The items are face styles: their pictures are composed cards rather than one picture.
    bool faceStyles = false;
    // Width over height of the pictures (a card back is card-shaped); 0 fills the slot.
    float aspect = 0;
};

} // namespace Tindra::UI

namespace Tindra::Spider::UI {

struct PickerLists
{
    Tindra::UI::PickerSettings cardFaces, cardBacks, backgrounds;

    // The designer's lists; none, with the file and the entry at fault, when the file is unusable.
    static std::optional<PickerLists> Load(const std::filesystem::path& file, std::string* error = nullptr);
    static std::optional<PickerLists> Parse(const std::string& jsonText, std::string* error = nullptr);
    static std::filesystem::path PathIn(const std::filesystem::path& designerFolder); // <folder>/pickers.json
};

// Fills `slot` (a panel of the layout) with the item's picture: replaces its children by images of the
// art set. A face style becomes two fanned cards (a King of Hearts behind an Ace of Spades) built from the
// style's face templates; without a card design, or for an index the design lacks, the slot stays empty.
void ShowPickerPicture(Tindra::UI::Widget& slot, const Tindra::UI::PickerSettings& settings, int index,
                       const Common::CardCreatorDesign* cards, bool forSettings);

} // namespace Tindra::Spider::UI
