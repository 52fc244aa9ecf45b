#pragma once
// SavedGameStore: the saved game in the settings store, as JSON text under "GameCardsState" (the game) or
// "TestGameCardsState" (the test slot). The save file writes every change through with an atomic replace,
// so a crash at any instant leaves the previous save or the new one.
//
// Reading refuses, as a whole, a text that is not a saved game of this table (not JSON, a key missing, a
// value out of range, a card id named twice or not at all, a card that is not the one its id names in the
// stored deal order, a move naming a pile the table does not have). A refused text is moved aside: it is
// copied to "<key>.corrupt-<UTC time>.json" in the data folder, the key is deleted, and the fault is
// logged; the table then waits for a deal. Main thread only.
#include "spider/SavedGameJson.h"
#include "spider/SavedGameValidation.h"
#include "spider/SpiderServices.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Tindra::Spider {

class SavedGameStore final : public ISavedGameStore
{
public:
    // The deal order the card objects are made from at start-up; none when there is none to trust.
    using DealOrderSource = std::function<std::optional<std::vector<int32_t>>()>;

    // The default source reads "SpiderPreviousCardsOrder", which the engine makes its card objects from.
    explicit SavedGameStore(SavedGameTable shape = {}, DealOrderSource dealOrder = StoredDealOrder);

    void Write(const GameCardsState& state, bool forTest) override;
    std::optional<GameCardsState> Read(bool fromTest) override;
    void Delete() override;

    // Why a restore would refuse this text, as Read judges it, without moving anything aside; empty when it
    // would be restored (or is empty, which is no saved game).
    std::string FindFault(const std::string& text) const;

    static std::optional<std::vector<int32_t>> StoredDealOrder();
    static const char* KeyOf(bool testSlot);

    // Where the last refused text was put; empty when none was refused (or it could not be copied).
    const std::filesystem::path& LastMovedAside() const { return _lastMovedAside; }

private:
    struct Check
    {
        std::optional<GameCardsState> state;
        std::string fault;
    };
    Check Judge(const std::string& text) const;
    void MoveAside(bool testSlot, const std::string& text, const std::string& fault);

    SavedGameTable _shape; // the pile counts; the deal order is taken from the source at each read
    SavedGameTextWriter _writers[2]; // the game's slot, the test slot
    DealOrderSource _dealOrder;
    std::filesystem::path _lastMovedAside;
};

} // namespace Tindra::Spider
