/*
 * Holds the UI's current draw list and its moving runs in static storage, and picks the text
 * metrics that layout measures with. SetCommands filters the groups first, then compares the
 * result with what is stored; only a difference raises the version and marks the scene dirty.
 * Reset empties both lists and raises the version without marking the scene.
 */
#include "host/UiLayer.h"

#include "host/Scene.h"

#include <algorithm>

namespace Tindra::Host {

namespace {

// Must cover every field of UiDrawCommand: a change in a field left out here would be taken for an
// unchanged list and never stored.
bool Same(const UiDrawCommand& a, const UiDrawCommand& b)
{
    return a.kind == b.kind && a.rect == b.rect && a.clip == b.clip && a.clipped == b.clipped && a.tint == b.tint &&
           a.pictureId == b.pictureId && a.sliced == b.sliced && a.pixelsPerUnit == b.pixelsPerUnit &&
           a.text == b.text && a.fontPixels == b.fontPixels && a.bold == b.bold && a.align == b.align;
}

const ITextMetrics* installedMetrics = nullptr;

} // namespace

float UiLayer::ScaleFactorFor(int widthPixels, int heightPixels)
{
    const float shortSide = float(std::min(widthPixels, heightPixels));
    const float longSide = float(std::max(widthPixels, heightPixels));
    if (shortSide <= 0)
        return 1.f;
    // A 720 x 1600 screen gives min(0.667, 0.833) = 0.667, so the width decides and height is left
    // over.
    return std::min(shortSide / ReferenceWidth, longSide / ReferenceHeight);
}

void UiLayer::SetCommands(std::vector<UiDrawCommand> commands, std::vector<UiGroup> groups)
{
    size_t end = 0;
    std::erase_if(groups, [&](const UiGroup& g) {
        // `end` is where the last accepted group stops, so the groups must be visited front to
        // back. With 10 commands, {0,4} fits, {3,2} overlaps it and goes, {4,6} fits. Subtracting
        // `first` instead of adding `count` keeps a huge count from wrapping round.
        const bool fits = g.count > 0 && g.first >= end && g.first <= commands.size() &&
                          g.count <= commands.size() - g.first;
        if (fits)
            end = g.first + g.count;
        return !fits;
    });
    const bool same = groups == _groups && commands.size() == _commands.size() &&
                      std::equal(commands.begin(), commands.end(), _commands.begin(), Same);
    if (same)
        return;
    _commands = std::move(commands);
    _groups = std::move(groups);
    ++_version;
    Scene::MarkDirty();
}

void UiLayer::Reset()
{
    _commands.clear();
    _groups.clear();
    ++_version;
}

size_t HeadlessTextMetrics::CodePoints(std::string_view utf8)
{
    size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte "é" counts
    // once.
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

float HeadlessTextMetrics::LineWidth(std::string_view utf8, float fontPixels, bool bold) const
{
    return float(CodePoints(utf8)) * fontPixels * (bold ? 0.6f : 0.55f);
}

float HeadlessTextMetrics::LineHeight(float fontPixels, bool) const
{
    return fontPixels * 1.2f;
}

const ITextMetrics& TextMetrics::Get()
{
    static const HeadlessTextMetrics headless;
    return installedMetrics ? *installedMetrics : headless;
}

void TextMetrics::Install(const ITextMetrics* metrics)
{
    installedMetrics = metrics;
}

} // namespace Tindra::Host
