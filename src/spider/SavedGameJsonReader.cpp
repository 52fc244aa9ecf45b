// The saved game's text read back.
//
// Sections: JsonCursor (a strict JSON pull reader) · the record readers, innermost first · the entry point.
//
// The text is read straight into the record, without a JSON document in between: a long game's history
// holds tens of thousands of small objects, and building and freeing a document for them cost ten times the
// reading itself. The cursor accepts exactly RFC 8259 JSON (whitespace, escapes, surrogate pairs, UTF-8,
// number grammar); keys may come in any order, unknown keys are skipped, a known key twice is refused.
#include "spider/SavedGameJson.h"
#include "host/Hex.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace Tindra::Spider {

using Common::CardModel;
using Common::DeckModel;
using Common::Move;

namespace {

// --- JsonCursor -------------------------------------------------------------------------------------------

class JsonCursor
{
public:
    explicit JsonCursor(std::string_view text) : _at(text.data()), _end(text.data() + text.size()) {}

    bool Failed() const { return !_error.empty(); }
    const std::string& Error() const { return _error; }

    // A fault of the text's syntax.
    bool Syntax(const char* what)
    {
        if (_error.empty())
            _error = "the text is not JSON (" + std::string(what) + ")";
        _at = _end;
        return false;
    }
    // A fault of the record's form, reported with where it is ("_undoHistory[3].SourceDeck._type").
    bool Form(const std::string& what)
    {
        if (_error.empty())
            _error = PathText() + ": " + what;
        _at = _end;
        return false;
    }

    // Where the reading is, for fault messages: object keys (the schema's own names) and array indexes.
    void Enter(const char* key) { _path.push_back({key, 0}); }
    void Enter(size_t index) { _path.push_back({nullptr, index}); }
    void Leave() { _path.pop_back(); }

    // Another kind of value where `what` belongs. The value is still read through, so that a text that is
    // not JSON at all is reported as such.
    bool Mismatch(const char* what)
    {
        if (Failed())
            return false;
        SkipSpace();
        if (_at == _end)
            return Syntax("it ends too early");
        const char first = *_at;
        if (first == '{' || first == '[' || first == '"' || first == 't' || first == 'f' || first == 'n' ||
            first == '-' || IsDigit(first))
            return SkipValue() && Form(what);
        return Syntax("an unknown character");
    }

    char Peek()
    {
        SkipSpace();
        return _at < _end ? *_at : '\0';
    }
    bool AtEnd()
    {
        SkipSpace();
        return _at == _end;
    }

    // Calls `member(key)` for every member; `member` reads the value (or skips it) and answers false to stop.
    template <class Member> bool Object(Member&& member)
    {
        if (Peek() != '{')
            return Mismatch("is not an object");
        ++_at;
        if (Peek() == '}')
        {
            ++_at;
            return true;
        }
        std::string scratch;
        for (;;)
        {
            std::string_view key;
            if (!String(&key, scratch))
                return false;
            if (Peek() != ':')
                return Syntax("a key without a value");
            ++_at;
            if (!member(key))
                return false;
            const char next = Peek();
            ++_at;
            if (next == '}')
                return true;
            if (next != ',')
                return Syntax("an object that does not close");
        }
    }

    // Calls `element(index)` for every element; `element` reads it and answers false to stop.
    template <class Element> bool Array(Element&& element)
    {
        if (Peek() != '[')
            return Mismatch("is not an array");
        ++_at;
        if (Peek() == ']')
        {
            ++_at;
            return true;
        }
        for (size_t index = 0;; ++index)
        {
            Enter(index);
            const bool read = element(index);
            Leave();
            if (!read)
                return false;
            const char next = Peek();
            ++_at;
            if (next == ']')
                return true;
            if (next != ',')
                return Syntax("an array that does not close");
        }
    }

    bool Int(int32_t& out)
    {
        Number number;
        if (!ReadNumber(number, "is not an integer"))
            return false;
        if (number.isFloat)
            return Form("is not an integer");
        int64_t value = 0;
        const auto [end, error] = std::from_chars(number.text.data(), number.text.data() + number.text.size(), value);
        if (error != std::errc() || end != number.text.data() + number.text.size() ||
            value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
            return Form("is out of the 32-bit range");
        out = int32_t(value);
        return true;
    }

    // As JSON readers read a float: the decimal to the nearest double, then narrowed.
    bool Float(float& out)
    {
        Number number;
        if (!ReadNumber(number, "is not a number"))
            return false;
        double value = 0;
        const auto [end, error] = std::from_chars(number.text.data(), number.text.data() + number.text.size(), value);
        if (error != std::errc() || end != number.text.data() + number.text.size() ||
            !(std::fabs(value) <= double(std::numeric_limits<float>::max())))
            return Form("is beyond the range of a float");
        out = float(value);
        return true;
    }

    bool Bool(bool& out)
    {
        const char first = Peek();
        if (first == 't' || first == 'f')
        {
            if (!Literal(first == 't' ? "true" : "false"))
                return false;
            out = first == 't';
            return true;
        }
        return Mismatch("is not true or false");
    }

    // Any value, checked but not kept (a key this build does not know).
    bool SkipValue(int depth = 0)
    {
        constexpr int MaxDepth = 64; // deeper than any record; a hostile text costs no more than this much stack
        if (depth > MaxDepth)
            return Syntax("it nests too deep");
        switch (Peek())
        {
        case '{':
            return Object([&](std::string_view) { return SkipValue(depth + 1); });
        case '[':
            return Array([&](size_t) { return SkipValue(depth + 1); });
        case '"': {
            std::string scratch;
            return String(nullptr, scratch);
        }
        case 't':
            return Literal("true");
        case 'f':
            return Literal("false");
        case 'n':
            return Literal("null");
        case '\0':
            return Syntax(_at < _end ? "a NUL byte" : "it ends too early");
        default: {
            Number number;
            return ReadNumber(number, "is not a value");
        }
        }
    }

private:
    struct Segment
    {
        const char* key; // null: an array index
        size_t index;
    };
    struct Number
    {
        std::string_view text;
        bool isFloat = false;
    };

    void SkipSpace()
    {
        while (_at < _end && (*_at == ' ' || *_at == '\t' || *_at == '\n' || *_at == '\r'))
            ++_at;
    }

    bool Literal(std::string_view word)
    {
        SkipSpace();
        if (size_t(_end - _at) < word.size() || std::string_view(_at, word.size()) != word)
            return Syntax("an unknown word");
        _at += word.size();
        return true;
    }

    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    bool ReadNumber(Number& number, const char* notANumber)
    {
        SkipSpace();
        const char* start = _at;
        if (_at < _end && *_at == '-')
            ++_at;
        if (_at == start && (_at == _end || !IsDigit(*_at)))
            return Mismatch(notANumber);
        if (_at == _end || !IsDigit(*_at))
            return Syntax("a minus sign without digits");
        if (*_at == '0')
            ++_at;
        else
            while (_at < _end && IsDigit(*_at))
                ++_at;
        if (_at < _end && *_at == '.')
        {
            number.isFloat = true;
            ++_at;
            if (_at == _end || !IsDigit(*_at))
                return Syntax("a number without digits after its point");
            while (_at < _end && IsDigit(*_at))
                ++_at;
        }
        if (_at < _end && (*_at == 'e' || *_at == 'E'))
        {
            number.isFloat = true;
            ++_at;
            if (_at < _end && (*_at == '+' || *_at == '-'))
                ++_at;
            if (_at == _end || !IsDigit(*_at))
                return Syntax("a number without digits in its exponent");
            while (_at < _end && IsDigit(*_at))
                ++_at;
        }
        number.text = std::string_view(start, size_t(_at - start));
        return true;
    }

    bool Hex4(uint32_t& out)
    {
        if (_end - _at < 4)
            return Syntax("a short \\u escape");
        out = 0;
        for (int i = 0; i < 4; ++i)
        {
            const int digit = Host::HexDigitValue(*_at++);
            if (digit < 0)
                return Syntax("a bad \\u escape");
            out = out * 16 + uint32_t(digit);
        }
        return true;
    }

    static void AppendUtf8(std::string& out, uint32_t code)
    {
        if (code < 0x80)
            out += char(code);
        else if (code < 0x800)
        {
            out += char(0xC0 | (code >> 6));
            out += char(0x80 | (code & 0x3F));
        }
        else if (code < 0x10000)
        {
            out += char(0xE0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
        else
        {
            out += char(0xF0 | (code >> 18));
            out += char(0x80 | ((code >> 12) & 0x3F));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
    }

    // One well-formed UTF-8 sequence starting at a byte of 0x80 or more: no overlong forms, no surrogates,
    // nothing past U+10FFFF.
    bool Utf8Sequence()
    {
        const auto byte = [&](ptrdiff_t i) { return uint8_t(_at[i]); };
        const uint8_t lead = byte(0);
        int length = 0;
        uint8_t low = 0x80, high = 0xBF; // the allowed range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        }
        else
            return Syntax("invalid UTF-8");
        if (_end - _at < length || byte(1) < low || byte(1) > high)
            return Syntax("invalid UTF-8");
        for (int i = 2; i < length; ++i)
            if (byte(i) < 0x80 || byte(i) > 0xBF)
                return Syntax("invalid UTF-8");
        _at += length;
        return true;
    }

    // A string; `out` (when given) views it, in the text when it has no escape, else in `scratch`.
    bool String(std::string_view* out, std::string& scratch)
    {
        if (Peek() != '"')
            return _at < _end ? Syntax("a key that is not a string") : Syntax("it ends too early");
        ++_at;
        const char* start = _at;
        bool escaped = false;
        scratch.clear();
        for (;;)
        {
            if (_at == _end)
                return Syntax("a string that does not end");
            const char c = *_at;
            if (c == '"')
                break;
            if (uint8_t(c) < 0x20)
                return Syntax("a control character in a string");
            if (uint8_t(c) >= 0x80)
            {
                const char* sequence = _at;
                if (!Utf8Sequence())
                    return false;
                if (escaped)
                    scratch.append(sequence, _at);
                continue;
            }
            if (c != '\\')
            {
                if (escaped)
                    scratch += c;
                ++_at;
                continue;
            }
            if (!escaped)
            {
                scratch.assign(start, _at);
                escaped = true;
            }
            ++_at;
            if (_at == _end)
                return Syntax("a string that does not end");
            const char kind = *_at++;
            switch (kind)
            {
            case '"':
            case '\\':
            case '/':
                scratch += kind;
                break;
            case 'b':
                scratch += '\b';
                break;
            case 'f':
                scratch += '\f';
                break;
            case 'n':
                scratch += '\n';
                break;
            case 'r':
                scratch += '\r';
                break;
            case 't':
                scratch += '\t';
                break;
            case 'u': {
                uint32_t code = 0;
                if (!Hex4(code))
                    return false;
                if (code >= 0xDC00 && code <= 0xDFFF)
                    return Syntax("a lone low surrogate");
                if (code >= 0xD800 && code <= 0xDBFF)
                {
                    uint32_t low = 0;
                    if (_end - _at < 2 || _at[0] != '\\' || _at[1] != 'u')
                        return Syntax("a lone high surrogate");
                    _at += 2;
                    if (!Hex4(low))
                        return false;
                    if (low < 0xDC00 || low > 0xDFFF)
                        return Syntax("a lone high surrogate");
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                AppendUtf8(scratch, code);
                break;
            }
            default:
                return Syntax("an unknown escape");
            }
        }
        if (out)
            *out = escaped ? std::string_view(scratch) : std::string_view(start, size_t(_at - start));
        ++_at;
        return true;
    }

    std::string PathText() const
    {
        if (_path.empty())
            return "the text";
        std::string text;
        for (const Segment& segment : _path)
        {
            if (segment.key)
            {
                if (!text.empty())
                    text += '.';
                text += segment.key;
            }
            else
            {
                text += '[';
                text += std::to_string(segment.index);
                text += ']';
            }
        }
        return text;
    }

    const char* _at;
    const char* _end;
    std::string _error;
    std::vector<Segment> _path;
};

// --- the record readers ---------------------------------------------------------------------------------

template <class E> bool IsKnown(E value)
{
    return Common::IsDefined(value);
}
// Move kinds have no name table; the numbers of every table layout are known.
bool IsKnown(Common::MoveType value)
{
    return int32_t(value) >= int32_t(Common::MoveType::Single) &&
           int32_t(value) <= int32_t(Common::MoveType::AdjacentMatch);
}

template <class E> bool ReadEnum(JsonCursor& c, E& out)
{
    int32_t raw = 0;
    if (!c.Int(raw))
        return false;
    out = E(raw);
    return IsKnown(out) || c.Form(std::to_string(raw) + " is no value of its kind");
}

// The members of one object, named in field order: which were read, and the check that all of them were.
template <size_t N> class Members
{
public:
    explicit Members(const char* const (&names)[N]) : _names(names) {}

    // The index of `key` among the names, N for a key this build does not know (skipped). A known key read
    // twice is refused: its two values would disagree about the record.
    size_t Find(JsonCursor& c, std::string_view key)
    {
        for (size_t i = 0; i < N; ++i)
            if (key == _names[i])
            {
                if (_seen[i])
                {
                    c.Form(std::string("has \"") + _names[i] + "\" twice");
                    return N + 1;
                }
                _seen[i] = true;
                return i;
            }
        return N;
    }
    bool AllRead(JsonCursor& c) const
    {
        for (size_t i = 0; i < N; ++i)
            if (!_seen[i])
                return c.Form(std::string("has no \"") + _names[i] + "\"");
        return true;
    }

private:
    const char* const (&_names)[N];
    bool _seen[N] = {};
};

// Reads the object's members: `read(index)` for a known key (with the cursor's path on it), skipping
// unknown keys; then checks that every key was there.
template <size_t N, class ReadField>
bool ReadObject(JsonCursor& c, const char* const (&names)[N], ReadField&& readField)
{
    Members<N> members(names);
    const bool read = c.Object([&](std::string_view key) {
        const size_t index = members.Find(c, key);
        if (index > N)
            return false;
        if (index == N)
            return c.SkipValue();
        c.Enter(names[index]);
        const bool ok = readField(index);
        c.Leave();
        return ok;
    });
    return read && members.AllRead(c);
}

bool ReadCard(JsonCursor& c, CardModel& out)
{
    static const char* const names[] = {"_suit", "_rank", "_isFaceDown", "_id"};
    Common::CardSuit suit{};
    Common::CardRank rank{};
    bool faceDown = false;
    int32_t id = 0;
    const bool read = ReadObject(c, names, [&](size_t field) {
        switch (field)
        {
        case 0:
            return ReadEnum(c, suit);
        case 1:
            return ReadEnum(c, rank);
        case 2:
            return c.Bool(faceDown);
        default:
            return c.Int(id);
        }
    });
    out = CardModel(suit, rank, faceDown, id);
    return read;
}

bool ReadCards(JsonCursor& c, std::vector<CardModel>& out)
{
    return c.Array([&](size_t) { return ReadCard(c, out.emplace_back()); });
}

bool ReadList(JsonCursor& c, CardModelsList& out)
{
    static const char* const names[] = {"_cardModelList"};
    std::vector<CardModel> cards;
    const bool read = ReadObject(c, names, [&](size_t) { return ReadCards(c, cards); });
    out = CardModelsList(std::move(cards));
    return read;
}

bool ReadLists(JsonCursor& c, std::vector<CardModelsList>& out)
{
    return c.Array([&](size_t) { return ReadList(c, out.emplace_back()); });
}

bool ReadDeck(JsonCursor& c, std::shared_ptr<DeckModel>& out)
{
    static const char* const names[] = {"_type", "_index"};
    Common::DeckType type{};
    int32_t index = 0;
    const bool read = ReadObject(c, names, [&](size_t field) { return field == 0 ? ReadEnum(c, type) : c.Int(index); });
    out = std::make_shared<DeckModel>(type, index);
    return read;
}

bool ReadMove(JsonCursor& c, std::shared_ptr<Move>& out)
{
    static const char* const names[] = {"Cards",         "SourceDeck",    "TargetDeck",      "CardIndex",
                                        "Type",          "OldIndex",      "IsOnFaceDownCard", "IsWasWinStack",
                                        "WinStackDecks", "IsWinStackOnFaceDownCardList"};
    auto move = std::make_shared<Move>();
    std::vector<CardModel> cards;
    const bool read = ReadObject(c, names, [&](size_t field) {
        switch (field)
        {
        case 0:
            return ReadCards(c, cards);
        case 1:
            return ReadDeck(c, move->SourceDeck);
        case 2:
            return ReadDeck(c, move->TargetDeck);
        case 3:
            return c.Int(move->CardIndex);
        case 4:
            return ReadEnum(c, move->Type);
        case 5:
            return c.Int(move->OldIndex);
        case 6:
            return c.Bool(move->IsOnFaceDownCard);
        case 7:
            return c.Bool(move->IsWasWinStack);
        case 8:
            return c.Array([&](size_t) { return ReadDeck(c, move->WinStackDecks.emplace_back()); });
        default:
            return c.Array([&](size_t) { return c.Int(move->IsWinStackOnFaceDownCardList.emplace_back()); });
        }
    });
    // A stock deal carries no card list (written as an empty array); every other move owns one.
    if (!(move->Type == Common::MoveType::DrawSpiderDealOne && cards.empty()))
        move->Cards = std::make_shared<Common::CardModelList>(std::move(cards));
    out = std::move(move);
    return read;
}

bool ReadDailyDeal(JsonCursor& c, Klondike::DailyDeal& out)
{
    static const char* const names[] = {"_day", "_month", "_year", "_cupProgress", "_monthDaysCount"};
    int32_t fields[5] = {};
    if (!ReadObject(c, names, [&](size_t field) { return c.Int(fields[field]); }))
        return false;
    const auto [day, month, year, cupProgress, monthDaysCount] = fields;
    if (day == 0 && month == 0 && year == 0 && cupProgress == 0 && monthDaysCount == 0)
    {
        out = {};
        return true;
    }
    // The record keeps its day as a calendar date: fields that such a date cannot carry (a year beyond
    // ±32767, a month or a day over 255) are refused rather than silently changed. Whether the day exists
    // is the validation's question, since only a daily game uses it.
    const Klondike::CalendarDate date{std::chrono::year(year), std::chrono::month(unsigned(month)),
                                      std::chrono::day(unsigned(day))};
    out = Klondike::DailyDeal(date, cupProgress, monthDaysCount, {});
    return (out.Day() == day && out.Month() == month && out.Year() == year) || c.Form("cannot be held as a date");
}

} // namespace

// --- the entry point --------------------------------------------------------------------------------------

GameCardsStateReading ReadGameCardsStateJson(std::string_view text)
{
    static const char* const names[] = {"_foundationModels", "_tableauModels",    "_dealerModels",
                                        "_extraDealerModels", "_suitCountMode",    "_unrestrictedUndo",
                                        "_unrestrictedDeal",  "_undoHistory",      "_time",
                                        "_score",             "_moves",            "_dealType",
                                        "_dailyDeal"};
    std::vector<CardModelsList> foundations, tableau, stock;
    CardModelsList dealer;
    Common::SuitCountMode suitCountMode{};
    bool unrestrictedUndo = false, unrestrictedDeal = false;
    GameCardsState::MoveList history;
    float time = 0;
    int32_t score = 0, moves = 0;
    Common::DealType dealType{};
    Klondike::DailyDeal dailyDeal;

    JsonCursor c(text);
    if (c.AtEnd())
        c.Syntax("the text is empty");
    else
        ReadObject(c, names, [&](size_t field) {
            switch (field)
            {
            case 0:
                return ReadLists(c, foundations);
            case 1:
                return ReadLists(c, tableau);
            case 2:
                return ReadList(c, dealer);
            case 3:
                return ReadLists(c, stock);
            case 4:
                return ReadEnum(c, suitCountMode);
            case 5:
                return c.Bool(unrestrictedUndo);
            case 6:
                return c.Bool(unrestrictedDeal);
            case 7:
                return c.Array([&](size_t) { return ReadMove(c, history.emplace_back()); });
            case 8:
                return c.Float(time);
            case 9:
                return c.Int(score);
            case 10:
                return c.Int(moves);
            case 11:
                return ReadEnum(c, dealType);
            default:
                return ReadDailyDeal(c, dailyDeal);
            }
        });
    if (!c.Failed() && !c.AtEnd())
        c.Syntax("more text after the saved game");

    GameCardsStateReading reading;
    if (c.Failed())
    {
        reading.error = c.Error();
        return reading;
    }
    reading.state.emplace(std::move(foundations), std::move(tableau), std::move(dealer), std::move(stock),
                          std::move(history), time, score, moves, suitCountMode, unrestrictedUndo, unrestrictedDeal,
                          dealType, std::move(dailyDeal));
    return reading;
}

} // namespace Tindra::Spider
