#pragma once
// Opening the game's line logs (spider.log, analytics.log) in the data folder so that nothing planted under
// their names is written through: the game's lines never land in a file outside the folder.
#include <filesystem>
#include <string>
#include <string_view>

namespace Tindra::Host {

// Opens `path` for appending. A symbolic link, a second name of a file kept elsewhere (a hard link) or
// anything but a regular file at that name is renamed aside as "<name>.moved-<UTC time>" (never followed,
// never deleted) and a fresh file is started; `notice` then says so, for one log line by the caller.
// Answers a file descriptor, or -errno with `notice` saying why.
int OpenForAppending(const std::filesystem::path& path, std::string& notice);

// Writes all of `text` with as few calls as the system allows (one for a line, so a crash leaves whole
// lines). Answers 0 or -errno.
int AppendAll(int fd, std::string_view text);

} // namespace Tindra::Host
