/*
 * Reads lines straight from the stream's buffer, so memory use is bounded by the limit and not by
 * the input.
 */
#include "app/startup/CliLineReader.h"

#include <streambuf>

namespace Tindra::Spider {

CliLineReader::CliLineReader(std::istream& in, std::size_t maxLineBytes) : _in(in), _maxLineBytes(maxLineBytes) {}

CliLine CliLineReader::Next()
{
    std::streambuf* in = _in.rdbuf();
    if (!in)
        return {};
    using Traits = std::streambuf::traits_type;
    // The tail of an overlong line is dropped here, on the following call, so that TooLong could
    // be returned without waiting for the line to end.
    if (_skipRestOfLine) {
        _skipRestOfLine = false;
        for (auto c = in->sbumpc(); !Traits::eq_int_type(c, Traits::eof()) && c != '\n'; c = in->sbumpc()) {
        }
    }

    CliLine line{CliLine::Kind::Line, {}};
    bool readAny = false;
    for (auto c = in->sbumpc();; c = in->sbumpc()) {
        if (Traits::eq_int_type(c, Traits::eof())) {
            if (!readAny)
                return {};
            // A last line without a line break still counts as a line; End follows on the next
            // call.
            break;
        }
        readAny = true;
        if (c == '\n')
            break;
        // Tested before the character is added, so a line of exactly the limit passes. A CR before
        // the line break counts toward it.
        if (line.text.size() >= _maxLineBytes) {
            _skipRestOfLine = true;
            return {CliLine::Kind::TooLong, {}};
        }
        line.text.push_back(Traits::to_char_type(c));
    }
    if (!line.text.empty() && line.text.back() == '\r')
        line.text.pop_back();
    return line;
}

} // namespace Tindra::Spider
