#pragma once
// The table as a script reads it: the headless driver's "state" answer and the window's state dump share
// it, so that a test written against one reads the other the same way. Main thread only.
#include <nlohmann/json.hpp>

namespace Tindra::Common {
class Deck;
}

namespace Tindra::Spider {

class SpiderApp;

// {"ok":true,"state",...,"piles":[...],"hint","windows"}; the piles in the order Dealer, Foundation 0-7,
// Tableau 0-9, ExtraDeal 0-4, each card bottom first. The game must be ready.
nlohmann::ordered_json TableStateJson(const SpiderApp& app);
nlohmann::ordered_json PileStateJson(const Common::Deck& deck);

// Nothing moves, nothing is queued for after a move and no pile is still finishing a layout: a press
// now acts on what the state shows. Endless effects (a flashing hint) do not hold the table up.
bool IsTableAtRest(const SpiderApp& app);

} // namespace Tindra::Spider
