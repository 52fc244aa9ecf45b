/*
 * Pins two pure decisions with tables of cases: which renderer to pick from a driver name and a
 * GPU flag, and whether a renderer's name means software drawing.
 */
#include "host/sdl/RendererChoice.h"

#include <gtest/gtest.h>

namespace Tindra::Host::Sdl {
namespace {

TEST(RendererChoice, SoftwareWithoutAGpuAndTheUsersDriverAlwaysWins)
{
    struct Case
    {
        const char* userDriver;
        bool gpu;
        RendererPick expected;
    };
    // An empty driver counts as no choice, like null: without a GPU it gives Software, where
    // "opengl" gives Accelerated.
    const Case cases[] = {
        {nullptr, false, RendererPick::Software},  {"", false, RendererPick::Software},
        {nullptr, true, RendererPick::Accelerated}, {"opengl", false, RendererPick::Accelerated},
        {"software", true, RendererPick::Software}, {"opengles2", true, RendererPick::Accelerated},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PickRenderer(c.userDriver, c.gpu), c.expected) << (c.userDriver ? c.userDriver : "(unset)") << " " << c.gpu;
}

TEST(RendererChoice, KnowsTheSoftwareRasterisersByTheirNames)
{
    for (const char* name : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Software Rasterizer", "SWRAST"})
        EXPECT_TRUE(IsSoftwareRasterizer(name)) << name;
    // The third name contains "LLVM" as llvmpipe's does, so matching that word alone would
    // misjudge a real GPU.
    for (const char* name : {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "NVIDIA GeForce RTX 3060/PCIe/SSE2",
                             "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", ""})
        EXPECT_FALSE(IsSoftwareRasterizer(name)) << name;
}

} // namespace
} // namespace Tindra::Host::Sdl
