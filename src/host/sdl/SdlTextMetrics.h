#pragma once
// The toolkit's text metrics from the TrueType fonts the window draws with, so that what the layout
// fitted is what the renderer shows. Sizes are em pixels, rounded to whole pixels as the renderer does.
#include "host/UiLayer.h"

namespace Tindra::Host::Sdl {

class FontCache;

class SdlTextMetrics final : public ITextMetrics
{
  public:
    explicit SdlTextMetrics(FontCache& fonts) : _fonts(fonts) {}
    float LineWidth(std::string_view utf8, float fontPixels, bool bold) const override;
    float LineHeight(float fontPixels, bool bold) const override;

  private:
    FontCache& _fonts;
};

} // namespace Tindra::Host::Sdl
