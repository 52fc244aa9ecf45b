#pragma once
// The designer and resource files (layouts, art, sounds, texts...) are read whole before they are parsed.
#include <filesystem>
#include <optional>
#include <string>

namespace Tindra::Host {

// The whole content of `file`, byte for byte; nullopt when it cannot be opened or read (missing, no
// permission, a folder at that name, a read error). An empty file is an empty text, for its parser to judge.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file);

} // namespace Tindra::Host
