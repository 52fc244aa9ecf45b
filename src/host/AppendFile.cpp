#include "host/AppendFile.h"

#include "host/SaveFileFormat.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tindra::Host {

namespace {

// O_NONBLOCK: a FIFO planted under the name must not hang the game; it is moved aside like a link.
int OpenNoFollow(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
    return fd < 0 ? -errno : fd;
}

bool IsPlainFileOfOurOwn(int fd)
{
    struct stat info
    {
    };
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1;
}

} // namespace

int OpenForAppending(const std::filesystem::path& path, std::string& notice)
{
    notice.clear();
    int fd = OpenNoFollow(path);
    if (fd >= 0 && IsPlainFileOfOurOwn(fd)) {
        // Writes from now on must block like any file's; O_NONBLOCK was only for the open.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return fd;
    }
    // ELOOP: a symbolic link; ENXIO: a FIFO nobody reads; an open fd: a folder-less oddity or a hard link.
    if (fd >= 0)
        ::close(fd);
    else if (fd != -ELOOP && fd != -ENXIO && fd != -EISDIR) {
        notice = std::string("cannot be opened: ") + std::strerror(-fd);
        return fd;
    }
    std::filesystem::path aside = path;
    aside += ".moved-" + SaveFormat::FormatFileStamp(std::chrono::system_clock::now());
    if (::rename(path.c_str(), aside.c_str()) != 0) {
        const int error = errno;
        notice = "is not a plain file of the game's (a link or another file's name) and could not be moved aside (" +
                 std::string(std::strerror(error)) + ")";
        return -error;
    }
    fd = OpenNoFollow(path);
    if (fd < 0) {
        notice = std::string("was moved aside as ") + aside.filename().string() +
                 " but a fresh one cannot be opened: " + std::strerror(-fd);
        return fd;
    }
    if (!IsPlainFileOfOurOwn(fd)) { // planted again in between: give up rather than chase it
        ::close(fd);
        notice = "is replaced by a link again as soon as it is moved aside";
        return -EEXIST;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    notice = "was not a plain file of the game's (a link or another file's name); it was moved aside as " +
             aside.filename().string() + " and a fresh one started";
    return fd;
}

int AppendAll(int fd, std::string_view text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -errno;
        }
        done += size_t(n);
    }
    return 0;
}

} // namespace Tindra::Host
