// The driver's line reader: lines as they come, and a line over the limit refused without being kept.
#include "app/startup/CliLineReader.h"

#include <gtest/gtest.h>

#include <sstream>

namespace Tindra::Spider::Testing {
namespace {

using Kind = CliLine::Kind;

std::vector<std::pair<Kind, std::string>> ReadAll(const std::string& input, size_t limit)
{
    std::istringstream in(input);
    CliLineReader reader(in, limit);
    std::vector<std::pair<Kind, std::string>> lines;
    for (CliLine line = reader.Next(); line.kind != Kind::End && lines.size() < 100; line = reader.Next())
        lines.emplace_back(line.kind, line.text);
    return lines;
}

TEST(CliLineReader, SplitsLinesDropsTheirBreaksAndRefusesALineOverTheLimit)
{
    using Lines = std::vector<std::pair<Kind, std::string>>;
    EXPECT_EQ(ReadAll("", 8), Lines{});
    EXPECT_EQ(ReadAll("a\nbc\r\n\nlast", 8),
              (Lines{{Kind::Line, "a"}, {Kind::Line, "bc"}, {Kind::Line, ""}, {Kind::Line, "last"}}));
    // Exactly the limit is a line; one byte more is refused, and the next line is read as usual.
    EXPECT_EQ(ReadAll("12345678\n123456789\nnext\n", 8),
              (Lines{{Kind::Line, "12345678"}, {Kind::TooLong, ""}, {Kind::Line, "next"}}));
    // A long line at the end of the input, with no line break after it.
    EXPECT_EQ(ReadAll("ok\n" + std::string(100000, '['), 8), (Lines{{Kind::Line, "ok"}, {Kind::TooLong, ""}}));
}

// The refusal comes when the limit is passed, before the rest of the line has arrived: a driver waiting
// for its answer is not kept waiting for a line that may never end.
TEST(CliLineReader, RefusesALongLineBeforeItsEnd)
{
    std::stringstream in;
    in << std::string(20, 'x');
    CliLineReader reader(in, 8);
    EXPECT_EQ(reader.Next().kind, Kind::TooLong);
    EXPECT_EQ(in.tellg(), 9) << "nothing beyond the limit was read";
    in << "xx\n{}\n";
    const CliLine next = reader.Next();
    EXPECT_EQ(next.kind, Kind::Line);
    EXPECT_EQ(next.text, "{}");
}

} // namespace
} // namespace Tindra::Spider::Testing
