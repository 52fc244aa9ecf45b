/*
 * Decides between SDL's accelerated and software renderers from the user's setting and the
 * presence of a GPU, and recognises software OpenGL by its renderer name. The three functions
 * share no state and leave acting on the answers to the caller.
 */
#include "host/sdl/RendererChoice.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#if defined(__linux__)
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#endif

namespace Tindra::Host::Sdl {

RendererPick PickRenderer(const char* userDriver, bool gpuPresent)
{
    // Only the exact text "software" picks software; any other non-empty name gives Accelerated,
    // even without a GPU.
    if (userDriver && *userDriver)
        return std::string_view(userDriver) == "software" ? RendererPick::Software : RendererPick::Accelerated;
    return gpuPresent ? RendererPick::Accelerated : RendererPick::Software;
}

bool IsSoftwareRasterizer(std::string_view glRendererName)
{
    std::string name(glRendererName);
    // The names below are lower case and matched anywhere in the text, since drivers add details
    // around them.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    static constexpr std::array<std::string_view, 5> software{"llvmpipe", "softpipe", "swrast", "software rasterizer",
                                                              "lavapipe"};
    return std::any_of(software.begin(), software.end(),
                       [&name](std::string_view s) { return name.find(s) != std::string::npos; });
}

bool HasGpuRenderNode()
{
#if defined(__linux__)
    std::error_code ec;
    // With the error code, a missing directory yields an empty loop and so false, not an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        if (entry.path().filename().string().rfind("renderD", 0) != 0)
            continue;
        // Opening the node tests access as well as existence: one this user may not open is passed
        // over for the next.
        const int fd = ::open(entry.path().c_str(), O_RDWR | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
    }
    return false;
#else
    return true;
#endif
}

} // namespace Tindra::Host::Sdl
