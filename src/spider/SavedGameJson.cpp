// The saved game's text written (SavedGameJsonReader.cpp reads it back).
//
// The text is appended directly instead of through a JSON document: the whole record, undo history
// included, is written after every move, and a document of ten thousand moves costs more to build than the
// text does.
#include "spider/SavedGameJson.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string_view>
#include <system_error>
#include <utility>

namespace Tindra::Spider {

using Common::CardModel;
using Common::DeckModel;
using Common::Move;

// --- writer -----------------------------------------------------------------------------------------------

namespace {

class TextWriter
{
public:
    explicit TextWriter(std::string& out) : _out(out) {}

    // Keys are the format's own names: plain ASCII, nothing to escape.
    template <size_t N> TextWriter& Key(const char (&key)[N])
    {
        Separate();
        _out.push_back('"');
        _out.append(key, N - 1);
        _out.append("\":", 2);
        _afterKey = true;
        return *this;
    }
    void Int(int64_t value)
    {
        Separate();
        Number(value);
    }
    void Bool(bool value)
    {
        Separate();
        _out += value ? "true" : "false";
    }
    void Float(float value)
    {
        Separate();
        _out += std::isfinite(value) ? FloatToJsonNumber(value) : std::string("0.0");
    }
    void Null()
    {
        Separate();
        _out += "null";
    }
    // {"_suit":3,"_rank":12,"_isFaceDown":false,"_id":7}: the bulk of the text, so written without the
    // key-by-key bookkeeping.
    void Card(const CardModel& card)
    {
        Separate();
        _out.append(R"({"_suit":)");
        Number(int32_t(card.Suit()));
        _out.append(R"(,"_rank":)");
        Number(int32_t(card.Rank()));
        _out.append(card.IsFaceDown() ? std::string_view(R"(,"_isFaceDown":true,"_id":)")
                                      : std::string_view(R"(,"_isFaceDown":false,"_id":)"));
        Number(card.Id());
        _out.push_back('}');
    }
    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }

private:
    void Number(int64_t value)
    {
        char buffer[24];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        _out.append(buffer, result.ptr);
    }
    void Separate()
    {
        if (_afterKey)
            _afterKey = false;
        else if (_needComma)
            _out += ',';
        _needComma = true;
    }
    void Open(char bracket)
    {
        Separate();
        _out += bracket;
        _needComma = false;
    }
    void Close(char bracket)
    {
        _out += bracket;
        _needComma = true;
    }

    std::string& _out;
    bool _needComma = false;
    bool _afterKey = false;
};

void WriteCards(TextWriter& w, const std::vector<CardModel>& cards)
{
    w.BeginArray();
    for (const CardModel& card : cards)
        w.Card(card);
    w.EndArray();
}

void WriteList(TextWriter& w, const CardModelsList& list)
{
    w.BeginObject();
    w.Key("_cardModelList");
    WriteCards(w, list.CardModelList());
    w.EndObject();
}

void WriteLists(TextWriter& w, const std::vector<CardModelsList>& lists)
{
    w.BeginArray();
    for (const CardModelsList& list : lists)
        WriteList(w, list);
    w.EndArray();
}

void WriteDeck(TextWriter& w, const std::shared_ptr<DeckModel>& deck)
{
    if (!deck)
    {
        w.Null();
        return;
    }
    w.BeginObject();
    w.Key("_type").Int(int32_t(deck->Type()));
    w.Key("_index").Int(deck->Index());
    w.EndObject();
}

void WriteMove(TextWriter& w, const Move& move)
{
    w.BeginObject();
    w.Key("Cards");
    if (move.Cards)
        WriteCards(w, *move.Cards);
    else
        WriteCards(w, {});
    w.Key("SourceDeck");
    WriteDeck(w, move.SourceDeck);
    w.Key("TargetDeck");
    WriteDeck(w, move.TargetDeck);
    w.Key("CardIndex").Int(move.CardIndex);
    w.Key("Type").Int(int32_t(move.Type));
    w.Key("OldIndex").Int(move.OldIndex);
    w.Key("IsOnFaceDownCard").Bool(move.IsOnFaceDownCard);
    w.Key("IsWasWinStack").Bool(move.IsWasWinStack);
    w.Key("WinStackDecks").BeginArray();
    for (const std::shared_ptr<DeckModel>& deck : move.WinStackDecks)
        WriteDeck(w, deck);
    w.EndArray();
    w.Key("IsWinStackOnFaceDownCardList").BeginArray();
    for (int32_t value : move.IsWinStackOnFaceDownCardList)
        w.Int(value);
    w.EndArray();
    w.EndObject();
}

} // namespace

std::string FloatToJsonNumber(float value)
{
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    // A reader parses the decimal to a double and narrows it; in rare halfway cases that double rounding
    // lands next to the float the shortest decimal names. The double's own shortest text is then exact.
    if (float(std::strtod(text.c_str(), nullptr)) != value)
    {
        result = std::to_chars(buffer, buffer + sizeof buffer, double(value));
        text.assign(buffer, result.ptr);
    }
    if (text.find_first_of(".eE") == std::string::npos)
        text += ".0";
    return text;
}

namespace {

// Everything before the undo history's first move: `{...,"_undoHistory":[`.
void WriteHead(TextWriter& w, const GameCardsState& state)
{
    w.BeginObject();
    w.Key("_foundationModels");
    WriteLists(w, state.FoundationModels());
    w.Key("_tableauModels");
    WriteLists(w, state.TableauModels());
    w.Key("_dealerModels");
    WriteList(w, state.DealerModels());
    w.Key("_extraDealerModels");
    WriteLists(w, state.ExtraDealerModels());
    w.Key("_suitCountMode").Int(int32_t(state.SuitCountMode()));
    w.Key("_unrestrictedUndo").Bool(state.UnrestrictedUndo());
    w.Key("_unrestrictedDeal").Bool(state.UnrestrictedDeal());
    w.Key("_undoHistory").BeginArray();
}

void WriteHistoryEntry(TextWriter& w, const std::shared_ptr<Move>& move)
{
    if (move)
        WriteMove(w, *move);
    else
        w.Null();
}

// Everything after the undo history's last move: `],"_time":...}`.
void WriteTail(TextWriter& w, const GameCardsState& state)
{
    w.EndArray();
    w.Key("_time").Float(state.Time());
    w.Key("_score").Int(state.Score());
    w.Key("_moves").Int(state.Moves());
    w.Key("_dealType").Int(int32_t(state.DealType()));
    const Klondike::DailyDeal& daily = state.DailyDeal();
    w.Key("_dailyDeal").BeginObject();
    w.Key("_day").Int(daily.Day());
    w.Key("_month").Int(daily.Month());
    w.Key("_year").Int(daily.Year());
    w.Key("_cupProgress").Int(daily.CupProgress());
    w.Key("_monthDaysCount").Int(daily.MonthDaysCount());
    w.EndObject();
    w.EndObject();
}

} // namespace

std::string WriteGameCardsStateJson(const GameCardsState& state)
{
    std::string out;
    // About 60 bytes a card and 300 a move: one allocation for the usual record.
    out.reserve(8192 + state.UndoHistory().size() * 320);
    TextWriter w(out);
    WriteHead(w, state);
    for (const std::shared_ptr<Move>& move : state.UndoHistory())
        WriteHistoryEntry(w, move);
    WriteTail(w, state);
    return out;
}

const Host::StackedText& SavedGameTextWriter::Write(const GameCardsState& state)
{
    const Common::MoveStack& history = state.UndoHistory();
    // The moves still on the stack since the last text keep theirs. The top move is always written again:
    // it is the one a move still in progress (a redo, a row being dealt) may yet change.
    std::vector<std::pair<const std::shared_ptr<Move>*, uint64_t>> fresh; // top first, with their serials
    size_t shared = 0;
    for (auto it = history.begin(); it != history.end(); ++it)
    {
        const size_t depth = it.Depth();
        if (depth < history.size() && depth <= _entrySerials.size() && _entrySerials[depth - 1] == it.Serial())
        {
            shared = depth;
            break;
        }
        fresh.emplace_back(&*it, it.Serial());
    }
    _text.PopTo(shared);
    _entrySerials.resize(shared);

    std::string piece;
    for (auto entry = fresh.rbegin(); entry != fresh.rend(); ++entry)
    {
        piece.clear();
        TextWriter w(piece);
        WriteHistoryEntry(w, *entry->first);
        if (_text.Depth() > 0)
            piece.push_back(','); // the move below follows it in the text
        _text.Push(piece, Host::StackedText::NewSerial());
        _entrySerials.push_back(entry->second);
    }

    piece.clear();
    {
        TextWriter w(piece);
        WriteHead(w, state);
    }
    _text.SetHead(piece);
    piece.clear();
    {
        TextWriter w(piece);
        WriteTail(w, state);
    }
    _text.SetTail(piece);
    return _text;
}

} // namespace Tindra::Spider
