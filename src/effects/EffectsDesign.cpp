/*
 * Turns the effects' JSON text into an EffectsDesign, or into one message naming the first
 * problem. The loader reads the file and passes its text to the parser, which walks the three
 * sections with a Reader that extends the shared checks. A failed check returns a placeholder
 * value and parsing may carry on, so partly filled values exist along the way; the single check at
 * the end discards the whole design if anything failed.
 */
#include "effects/EffectsDesign.h"

#include "effects/DesignReader.h"
#include "host/ReadFile.h"

namespace Tindra::Common {

namespace {

using nlohmann::json;

constexpr size_t MaxOutlinePoints = 512;
// The limit is per emitter; with at most 16 emitters an effect can ask for 4096 particles.
constexpr int MaxParticles = 256;

struct Reader : Design::Reader
{
    // An absent key keeps the fallback, while a key that is present must hold exactly two numbers.
    Host::Vec2 Range(const json& object, const char* key, const std::string& path, Host::Vec2 fallback)
    {
        const json* v = Member(object, key, path, false);
        return v ? Vector(*v, path + "." + key, 2, 2).XY() : fallback;
    }

    // Count and lifetime are required. The other fields start from the emitter's own defaults and
    // change only when their key is present.
    Host::ParticleEmitterDesign Emitter(const json& value, const std::string& path)
    {
        Host::ParticleEmitterDesign e;
        if (const json* v = Member(value, "count", path, true))
            e.Count = Integer(*v, path + ".count", 1, MaxParticles);
        if (const json* v = Member(value, "lifetime", path, true))
            e.Lifetime = Number(*v, path + ".lifetime", 0.05f, 10.f);
        e.Speed = Range(value, "speed", path, e.Speed);
        e.AngleDegrees = Range(value, "angleDegrees", path, e.AngleDegrees);
        e.Gravity = Range(value, "gravity", path, e.Gravity);
        e.Size = Range(value, "size", path, e.Size);
        if (const json* v = Member(value, "sortingLayer", path, false))
            e.SortingLayer = Integer(*v, path + ".sortingLayer", -1000, 1000);
        if (const json* v = Member(value, "sortingOrder", path, false))
            e.SortingOrder = Integer(*v, path + ".sortingOrder", -100000, 100000);
        // The range keeps the seed positive, so the cast to unsigned cannot wrap, and rules out
        // zero.
        if (const json* v = Member(value, "seed", path, false))
            e.Seed = uint32_t(Integer(*v, path + ".seed", 1, 1 << 30));
        return e;
    }

    Host::ParticleMaterial Material(const json& value, const std::string& path)
    {
        Host::ParticleMaterial m;
        if (const json* v = Member(value, "picture", path, true))
            m.Picture = Text(*v, path + ".picture");
        if (const json* v = Member(value, "color", path, true)) {
            // The shape is checked before indexing, as the loop reads exactly four entries. A bad
            // component is recorded under its own index, such as "color[2]", and the material is
            // then discarded with the rest of the design.
            if (!v->is_array() || v->size() != 4) {
                Fail(path + ".color", "not an array of 4 numbers from 0 to 1");
            } else {
                float c[4];
                for (size_t i = 0; i < 4; ++i)
                    c[i] = Number((*v)[i], path + ".color[" + std::to_string(i) + "]", 0.f, 1.f);
                m.Tint = {c[0], c[1], c[2], c[3]};
            }
        }
        return m;
    }

    // Reads a list of [x, y] points and stops at the first bad one, so the returned list may be
    // short; the caller's final check keeps such a list from being used.
    std::vector<Host::Vec2> Outline(const json& value, const std::string& path)
    {
        std::vector<Host::Vec2> points;
        if (!value.is_array() || value.size() < 3 || value.size() > MaxOutlinePoints) {
            Fail(path, "needs 3 to " + std::to_string(MaxOutlinePoints) + " points");
            return points;
        }
        for (size_t i = 0; i < value.size() && Ok(); ++i)
            points.push_back(Vector(value[i], path + "[" + std::to_string(i) + "]", 2, 2).XY());
        return points;
    }
};

} // namespace

std::optional<EffectsDesign> ParseEffectsDesign(std::string_view jsonText, std::string* error)
{
    Reader reader;
    EffectsDesign design;
    // Text that is not a JSON object sets the problem inside ParseObject, so skipping the block
    // below still ends in the failure branch.
    const auto root = Reader::ParseObject(jsonText, reader);
    if (root) {
        // Problems at the top level are reported under "file", for example "file.suitEffect:
        // missing".
        if (const json* suit = reader.Member(*root, "suitEffect", "file", true)) {
            const std::string path = "suitEffect";
            if (const json* emitters = reader.Member(*suit, "emitters", path, true)) {
                // The array test comes first, because size and indexing only make sense for a list
                // of emitters.
                if (!emitters->is_array() || emitters->empty() || emitters->size() > 16)
                    reader.Fail(path + ".emitters", "needs 1 to 16 emitters");
                else
                    for (size_t i = 0; i < emitters->size() && reader.Ok(); ++i)
                        design.suitEffect.emitters.push_back(
                            reader.Emitter((*emitters)[i], path + ".emitters[" + std::to_string(i) + "]"));
            }
            if (const json* materials = reader.Member(*suit, "materials", path, true)) {
                // The count must match exactly, since each entry is stored by index into one of
                // four fixed slots.
                if (!materials->is_array() || materials->size() != 4)
                    reader.Fail(path + ".materials", "needs one material per suit (4)");
                else
                    for (size_t i = 0; i < 4 && reader.Ok(); ++i)
                        design.suitEffect.materials[i] =
                            reader.Material((*materials)[i], path + ".materials[" + std::to_string(i) + "]");
            }
        }
        if (const json* emblem = reader.Member(*root, "splashEmblem", "file", true)) {
            const std::string path = "splashEmblem";
            if (const json* outlines = reader.Member(*emblem, "outlines", path, true)) {
                if (!outlines->is_array() || outlines->size() != 4)
                    reader.Fail(path + ".outlines", "needs 4 outlines");
                else
                    for (size_t i = 0; i < 4 && reader.Ok(); ++i)
                        design.splashEmblem.outlines[i] =
                            reader.Outline((*outlines)[i], path + ".outlines[" + std::to_string(i) + "]");
            }
            // The three timings are optional: a missing key leaves the default from
            // SplashMeshAnimDesign, and a given one must lie between 0 and 10.
            auto& e = design.splashEmblem;
            if (const json* v = reader.Member(*emblem, "waitBetweenAnimTime", path, false))
                e.waitBetweenAnimTime = reader.Number(*v, path + ".waitBetweenAnimTime", 0.f, 10.f);
            if (const json* v = reader.Member(*emblem, "colorAnimTime", path, false))
                e.colorAnimTime = reader.Number(*v, path + ".colorAnimTime", 0.f, 10.f);
            if (const json* v = reader.Member(*emblem, "meshAnimTime", path, false))
                e.meshAnimTime = reader.Number(*v, path + ".meshAnimTime", 0.f, 10.f);
        }
        if (const json* label = reader.Member(*root, "blinkingLabel", "file", true))
            if (const json* v = reader.Member(*label, "blinkDuration", "blinkingLabel", true))
                design.blinkDuration = reader.Number(*v, "blinkingLabel.blinkDuration", 0.05f, 10.f);
    }
    // The only place where success is decided, so a new field needs no error handling of its own
    // as long as it is read through the reader. The error pointer may be null.
    if (!reader.Ok()) {
        if (error)
            *error = reader.problem;
        return std::nullopt;
    }
    return design;
}

std::optional<EffectsDesign> LoadEffectsDesign(const std::filesystem::path& file, std::string* error)
{
    const auto text = Host::ReadWholeFile(file);
    if (!text) {
        if (error)
            *error = "cannot read " + file.string();
        return std::nullopt;
    }
    // The parser's message is caught locally so that the file name can be put in front, giving for
    // example the file's path followed by ": suitEffect.emitters[2].count: missing". On success
    // the caller's error text is left untouched.
    std::string problem;
    auto design = ParseEffectsDesign(*text, &problem);
    if (!design && error)
        *error = file.string() + ": " + problem;
    return design;
}

std::filesystem::path DefaultEffectsFile()
{
    // The assets folder comes from a macro, so it is fixed when the program is built.
    return std::filesystem::path(SPIDER_ASSETS_DIR) / "designer" / "effects.json";
}

} // namespace Tindra::Common
