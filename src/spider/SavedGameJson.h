#pragma once
// The saved game's text: one JSON object whose keys are GameCardsState's field names in field order, with
// enumerations as their integer values and the nested records (cards, piles, moves, the daily deal) as
// objects keyed by their own field names. The format is what older saves hold; never rename a key.
//
// Writing never fails. Reading checks the form only: every key present with the right JSON type, integers
// within 32 bits, enumeration values that exist. Whether the record fits the table (card ids, suits, pile
// references) is SavedGameValidation's question.
#include "host/StackedText.h"
#include "spider/GameCardsState.h"

#include <optional>
#include <string>
#include <string_view>

namespace Tindra::Spider {

// Compact JSON (no whitespace). The time is written so that it reads back to the same 32-bit float; a time
// that is not a finite number (never produced by the timer) is written as 0.
std::string WriteGameCardsStateJson(const GameCardsState& state);

// The same text, kept between saves of one game: the piles and counters are written each time, and of the
// undo history only the moves pushed since the previous text (and the top move, which may still change).
// The text reads exactly as WriteGameCardsStateJson's for the same record; what it costs grows with what
// changed, not with the history's length.
class SavedGameTextWriter
{
public:
    const Host::StackedText& Write(const GameCardsState& state);

private:
    Host::StackedText _text;            // one segment per move on the undo stack, bottom first
    std::vector<uint64_t> _entrySerials; // the undo stack entry each segment was written from
};

struct GameCardsStateReading
{
    std::optional<GameCardsState> state; // none when the text is not a saved game
    std::string error;                   // what is wrong, with where, for the log; empty when read
};

// Never throws, whatever the bytes.
GameCardsStateReading ReadGameCardsStateJson(std::string_view text);

// The shortest decimal text that reads back, through a double as JSON readers do, to exactly `value`; it
// always has a '.' or an exponent, so that it is read as a floating-point number. `value` must be finite.
std::string FloatToJsonNumber(float value);

} // namespace Tindra::Spider
