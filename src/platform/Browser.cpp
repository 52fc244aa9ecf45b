/*
 * Records each link and shared text first, then passes it to the handler the app has set.
 */
#include "platform/Browser.h"

#include "host/Log.h"

namespace Tindra::Common {

void Browser::OpenLink(const std::string& url)
{
    if (url.empty()) {
        Host::Log::Warning("browser: asked to open an empty link; ignored");
        return;
    }
    _opened.push_back(url);
    if (_opener)
        _opener(url);
    else
        Host::Log::Info("browser: " + url);
}

void Browser::Share(const std::string& text)
{
    _shared.push_back(text);
    if (_share)
        _share(text);
}

std::string Browser::ClipboardText() const
{
    // A reader that is set decides alone, even when it returns an empty text.
    if (_clipboard)
        return _clipboard();
    return _shared.empty() ? std::string() : _shared.back();
}

void Browser::OpenCustomerSupport()
{
    if (!_links.supportEmail.empty())
        OpenLink("mailto:" + _links.supportEmail);
}

void Browser::OpenVideoTutorial()
{
    // An empty link ends in OpenLink's warning, whereas a missing support address is skipped
    // silently.
    OpenLink(_links.videoTutorialLink);
}

} // namespace Tindra::Common
