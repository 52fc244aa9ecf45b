#pragma once
// Which SDL renderer the window asks for. OpenGL on a machine without a GPU runs on a software rasteriser
// (Mesa's llvmpipe and kin): it draws slower than SDL's own software renderer and its compiler alone keeps
// tens of megabytes resident. So without a GPU, or when the OpenGL renderer turns out to be one of those,
// the game draws with SDL's software renderer. A driver the user names in SDL_RENDER_DRIVER always wins.
#include <string_view>

namespace Tindra::Host::Sdl {

enum class RendererPick
{
    Accelerated, // SDL's first accelerated renderer (OpenGL here), checked after it is made
    Software     // SDL's software renderer, without trying OpenGL at all
};

// userDriver: SDL_RENDER_DRIVER (null or empty when unset); gpuPresent: a GPU render node can be opened.
RendererPick PickRenderer(const char* userDriver, bool gpuPresent);

// Whether an OpenGL renderer name (GL_RENDERER) is a software rasteriser.
bool IsSoftwareRasterizer(std::string_view glRendererName);

// Linux: whether a DRI render node (/dev/dri/renderD*) can be opened; elsewhere true (let SDL decide).
bool HasGpuRenderNode();

} // namespace Tindra::Host::Sdl
