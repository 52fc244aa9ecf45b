#pragma once
// A deterministic stand-in for the font: each character is a solid block with a notch whose place
// depends on the character, so different texts give different ink; every request is recorded. A font
// name in `missing` answers with no ink, as a missing font file does.
#include "art/Glyphs.h"

#include <set>
#include <string>
#include <vector>

namespace Tindra::Art::Testing {

class TestGlyphs : public IGlyphs
{
  public:
    struct Request
    {
        std::string font, text;
        int pixelSize = 0;
    };

    Canvas RenderInk(const std::string& font, const std::string& text, int pixelSize) override
    {
        requests.push_back({font, text, pixelSize});
        if (missing.count(font) || text.empty() || pixelSize < 1)
            return {};
        const int cell = std::max(1, pixelSize * 3 / 5), h = std::max(1, pixelSize * 18 / 25);
        Canvas ink(cell * int(text.size()), h);
        for (size_t i = 0; i < text.size(); ++i) {
            const int notch = int(static_cast<unsigned char>(text[i])) % 4; // which quarter stays empty
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < cell; ++x) {
                    const int quarter = (x * 2 / cell) + 2 * (y * 2 / h);
                    if (quarter != notch)
                        ink.Blend(int(i) * cell + x, y, Rgba{1, 1, 1, 1}, 1.f);
                }
        }
        return ink;
    }

    std::vector<Request> requests;
    std::set<std::string> missing;
};

} // namespace Tindra::Art::Testing
