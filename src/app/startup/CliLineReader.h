#pragma once
// The headless driver's line reader: one command line at a time from a stream, with a size limit so that
// no input, however long its line, costs more memory than the limit. A line over the limit is reported as
// soon as the limit is passed (the driver answers it at once) and the rest of it is skipped unread into
// memory.
#include <cstddef>
#include <istream>
#include <string>

namespace Tindra::Spider {

struct CliLine
{
    enum class Kind
    {
        Line,    // `text` holds the line without its line break (and without a CR before it)
        TooLong, // the line passed the limit; `text` is empty
        End,     // the stream has ended
    };
    Kind kind = Kind::End;
    std::string text;
};

class CliLineReader
{
  public:
    // Far above any real command: the largest is a set of a saved game with a long undo history, a few
    // hundred kilobytes.
    static constexpr std::size_t MaxLineBytes = 16u << 20;

    explicit CliLineReader(std::istream& in, std::size_t maxLineBytes = MaxLineBytes);

    CliLine Next();

  private:
    std::istream& _in;
    std::size_t _maxLineBytes;
    bool _skipRestOfLine = false;
};

} // namespace Tindra::Spider
