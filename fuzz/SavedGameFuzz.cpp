// Fuzz target for the saved game: the input becomes the stored "GameCardsState" text of a table whose deal
// order is two packs in order, and the store reads it as a launch does. Whatever the bytes, the read must
// not crash, and it must either refuse the text whole (the key deleted, the text moved aside) or answer a
// record that fits the table and whose own text reads back to the same text. The saved game's reader must
// also never accept a text that the JSON library refuses as JSON. Any disagreement traps, so the fuzzer
// reports it like a crash.
#include "settings/GameSettings.h"
#include "settings/SpiderGameSettings.h"
#include "common/model/CardIndex.h"
#include "host/Log.h"
#include "host/SaveFile.h"
#include "spider/SavedGameJson.h"
#include "spider/SavedGameStore.h"
#include "spider/SavedGameValidation.h"
#include "support/FuzzSupport.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Tindra;
using namespace Tindra::Spider;

namespace {

using Fuzz::Check;

std::vector<int32_t> TwoPacksInOrder()
{
    std::vector<int32_t> order;
    for (int pack = 0; pack < 2; ++pack)
        for (int32_t index = 0; index < Common::CardIndexCount; ++index)
            order.push_back(index);
    return order;
}

void Prepare()
{
    static const bool prepared = [] {
        Fuzz::DataFolder();
        SpiderGameSettings::SetPreviousCardsOrder(TwoPacksInOrder());
        return true;
    }();
    (void)prepared;
}

// Moved-aside copies pile up one per refused input; the fuzzer runs millions.
void RemoveCopies()
{
    for (const std::string& name : Fuzz::Files().List(Fuzz::DataFolder()))
        if (name.find(".corrupt-") != std::string::npos)
            Fuzz::Files().Unlink(Fuzz::DataFolder() / name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Prepare();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Common::GameSettings::SetGameCardsState(bytes);
    const std::string stored = Common::GameSettings::GameCardsState(); // invalid UTF-8 is repaired on the way in

    // The reader alone, on text that no store has repaired; what it accepts must be JSON.
    if (ReadGameCardsStateJson(bytes).state)
        Check(!nlohmann::json::parse(bytes, nullptr, false).is_discarded());

    SavedGameStore store;
    const std::optional<GameCardsState> state = store.Read(false);
    if (!state)
    {
        Check(Common::GameSettings::GameCardsState().empty());
        Check(stored.empty() || !store.LastMovedAside().empty());
        RemoveCopies();
        return 0;
    }

    Check(!nlohmann::json::parse(stored, nullptr, false).is_discarded());
    const SavedGameTable table{8, 10, 5, TwoPacksInOrder()};
    Check(FindSavedGameFault(*state, table).empty());
    const std::string text = WriteGameCardsStateJson(*state);
    const GameCardsStateReading again = ReadGameCardsStateJson(text);
    Check(again.state.has_value());
    Check(WriteGameCardsStateJson(*again.state) == text);
    Check(FindSavedGameFault(*again.state, table).empty());
    Common::GameSettings::DeleteGameCardsState();
    return 0;
}
