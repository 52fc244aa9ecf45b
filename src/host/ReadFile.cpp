#include "host/ReadFile.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace Tindra::Host {

std::optional<std::string> ReadWholeFile(const std::filesystem::path& file)
{
    // A folder opens as a stream on Linux and then reads as nothing: say "cannot be read", not "empty".
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec))
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        return std::nullopt;
    return text;
}

} // namespace Tindra::Host
