#pragma once
// Local stand-in for the in-app browser and the share dialog: a link goes to the link opener the app sets
// (the window build opens the system browser; without one the link is only recorded), and shared text goes
// to the share handler (the window build puts it on the clipboard), and a paste reads the clipboard back.
// The in-app web view is left out.
// Main thread only.
#include <functional>
#include <string>
#include <vector>

namespace Tindra::Common {

struct BrowserLinks
{
    std::string supportEmail;
    std::string videoTutorialLink;
    std::string privacyPolicyLink;
    std::string termsOfServiceLink;
};

class Browser
{
  public:
    explicit Browser(BrowserLinks links = {}) : _links(std::move(links)) {}

    void SetLinkOpener(std::function<void(const std::string& url)> opener) { _opener = std::move(opener); }
    void SetShareHandler(std::function<void(const std::string& text)> handler) { _share = std::move(handler); }
    // Where a paste reads from: the window build's clipboard. Unset, the last shared text stands in for it.
    void SetClipboardReader(std::function<std::string()> reader) { _clipboard = std::move(reader); }

    void OpenLink(const std::string& url);
    void Share(const std::string& text);
    std::string ClipboardText() const;
    // A mail to the support address ("mailto:" link) and the tutorial video.
    void OpenCustomerSupport();
    void OpenVideoTutorial();

    const BrowserLinks& Links() const { return _links; }
    const std::vector<std::string>& OpenedLinks() const { return _opened; }
    const std::vector<std::string>& SharedTexts() const { return _shared; }

  private:
    BrowserLinks _links;
    std::function<void(const std::string&)> _opener;
    std::function<void(const std::string&)> _share;
    std::function<std::string()> _clipboard;
    std::vector<std::string> _opened;
    std::vector<std::string> _shared;
};

} // namespace Tindra::Common
