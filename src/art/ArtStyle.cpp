/*
 * Turns the art file's text into a complete ArtSet whatever the text holds. Load reads the file
 * and logs; FromJsonText parses it and sends each style list through ReadList, which merges the
 * defaults under every entry and has a Read function fill a default-built style through Reader. A
 * bad field does not stop the reading: it keeps the value it had, and the first problem is noted
 * for the caller. Lookups by index end in Pick, which has a style to return even for an empty
 * list.
 */
#include "art/ArtStyle.h"
#include "host/Hex.h"

#include "host/Log.h"
#include "host/ReadFile.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace Tindra::Art {

using Host::Log;

using nlohmann::json;

namespace {

// Reads one field when present and well typed; a wrong type keeps the default and is reported.
class Reader
{
  public:
    // The JSON object is kept by reference and must outlive the Reader. A null error is allowed
    // and means that problems go unreported.
    Reader(const json& object, std::string where, std::string* error)
        : _o(object), _where(std::move(where)), _error(error)
    {
    }

    void Get(const char* key, float& out) const
    {
        if (const json* v = Find(key)) {
            // Whole numbers pass this test as well, so 1 and 1.0 read alike.
            if (v->is_number())
                out = v->get<float>();
            else
                Report(key, "a number");
        }
    }
    void Get(const char* key, bool& out) const
    {
        if (const json* v = Find(key)) {
            if (v->is_boolean())
                out = v->get<bool>();
            else
                Report(key, "true or false");
        }
    }
    void Get(const char* key, std::string& out) const
    {
        if (const json* v = Find(key)) {
            if (v->is_string())
                out = v->get<std::string>();
            else
                Report(key, "a string");
        }
    }
    void Get(const char* key, Rgba& out) const
    {
        if (const json* v = Find(key)) {
            // ParseHexColor writes its result only after the whole text has parsed, so a bad
            // colour leaves the default intact.
            if (!v->is_string() || !ParseHexColor(v->get<std::string>(), out))
                Report(key, "a colour \"#rrggbb[aa]\"");
        }
    }
    void Get(const char* key, Rgba (&out)[4]) const
    {
        if (const json* v = Find(key)) {
            // A list of the wrong length changes nothing. In a list of four, a bad entry keeps its
            // earlier colour while the others are still taken.
            if (!v->is_array() || v->size() != 4) {
                Report(key, "four colours");
                return;
            }
            for (int i = 0; i < 4; ++i)
                if (!(*v)[i].is_string() || !ParseHexColor((*v)[i].get<std::string>(), out[i]))
                    Report(key, "four colours");
        }
    }

  private:
    const json* Find(const char* key) const
    {
        auto it = _o.find(key);
        return it == _o.end() ? nullptr : &*it;
    }
    void Report(const char* key, const char* expected) const
    {
        // Once the text is filled, later problems are dropped. A wrong type in the third face
        // gives, for example, "faces[2].pipScale should be a number".
        if (_error && _error->empty())
            *_error = _where + "." + key + " should be " + expected;
    }
    const json& _o;
    std::string _where;
    std::string* _error;
};

FaceStyle ReadFace(const json& o, const std::string& where, std::string* error)
{
    FaceStyle s;
    Reader r(o, where, error);
    r.Get("name", s.name);
    r.Get("suitColors", s.suitColors);
    // Ranks take their colours from the suits, entry 0 for red and entry 3 for black, unless the
    // file names them. This must stay after suitColors is read and before the two rank keys, or
    // the derived colours would be stale or overwrite the file's own.
    s.rankRed = s.suitColors[0];
    s.rankBlack = s.suitColors[3];
    r.Get("rankRed", s.rankRed);
    r.Get("rankBlack", s.rankBlack);
    r.Get("rankFont", s.rankFont);
    r.Get("rankSquash", s.rankSquash);
    r.Get("basisTop", s.basisTop);
    r.Get("basisBottom", s.basisBottom);
    r.Get("basisBorder", s.basisBorder);
    r.Get("basisBorderWidth", s.basisBorderWidth);
    r.Get("basisFrame", s.basisFrame);
    r.Get("basisFrameInset", s.basisFrameInset);
    r.Get("pipScale", s.pipScale);
    r.Get("pipFinish", s.pipFinish);
    r.Get("pipOutline", s.pipOutline);
    r.Get("pipOutlineWidth", s.pipOutlineWidth);
    r.Get("aceScale", s.aceScale);
    r.Get("aceOrnament", s.aceOrnament);
    r.Get("aceOrnamentAllSuits", s.aceOrnamentAllSuits);
    r.Get("courtKind", s.courtKind);
    r.Get("robeRed", s.robeRed);
    r.Get("robeBlack", s.robeBlack);
    r.Get("trim", s.trim);
    r.Get("skin", s.skin);
    r.Get("hair", s.hair);
    r.Get("line", s.line);
    r.Get("panel", s.panel);
    r.Get("panelBorder", s.panelBorder);
    r.Get("courtFont", s.courtFont);
    return s;
}

BackStyle ReadBack(const json& o, const std::string& where, std::string* error)
{
    BackStyle s;
    Reader r(o, where, error);
    r.Get("name", s.name);
    r.Get("pattern", s.pattern);
    r.Get("base", s.base);
    // A file that sets only base gets a second colour derived from it instead of the struct's
    // default blue. Reading base2 afterwards lets the file override it.
    s.base2 = Shade(s.base, -0.25f);
    r.Get("base2", s.base2);
    r.Get("line", s.line);
    r.Get("accent", s.accent);
    r.Get("border", s.border);
    r.Get("borderWidth", s.borderWidth);
    r.Get("scale", s.scale);
    r.Get("emblem", s.emblem);
    r.Get("emblemColor", s.emblemColor);
    return s;
}

TableStyle ReadTable(const json& o, const std::string& where, std::string* error)
{
    TableStyle s;
    Reader r(o, where, error);
    r.Get("name", s.name);
    r.Get("kind", s.kind);
    r.Get("centre", s.centre);
    // The edge is derived from the centre in the same way, so the centre has to be read first.
    s.edge = Shade(s.centre, -0.45f);
    r.Get("edge", s.edge);
    r.Get("accent", s.accent);
    r.Get("vignette", s.vignette);
    r.Get("noise", s.noise);
    r.Get("patternScale", s.patternScale);
    return s;
}

UiStyle ReadUi(const json& o, std::string* error)
{
    UiStyle s;
    Reader r(o, "ui", error);
    r.Get("highlight", s.highlight);
    r.Get("highlightWorldUnits", s.highlightWorldUnits);
    r.Get("hint", s.hint);
    r.Get("hintWorldUnits", s.hintWorldUnits);
    r.Get("slotFill", s.slotFill);
    r.Get("slotLine", s.slotLine);
    r.Get("slotLineFraction", s.slotLineFraction);
    r.Get("overlay", s.overlay);
    r.Get("shadow", s.shadow);
    r.Get("foundationFill", s.foundationFill);
    r.Get("foundationLine", s.foundationLine);
    r.Get("emblem", s.emblem);
    return s;
}

// Each entry of a {"defaults": {...}, "styles": [...]} list, with the defaults merged underneath.
template <class Style, class ReadFn>
std::vector<Style> ReadList(const json& root, const char* key, ReadFn read, std::string* error)
{
    std::vector<Style> out;
    auto it = root.find(key);
    // A missing or malformed list comes back empty without a report, and Pick then supplies the
    // style built into the code.
    if (it == root.end() || !it->is_object())
        return out;
    const json defaults = it->value("defaults", json::object());
    auto styles = it->find("styles");
    if (styles == it->end() || !styles->is_array())
        return out;
    for (size_t i = 0; i < styles->size(); ++i) {
        // Every entry starts from a fresh copy of the defaults, so one style's values cannot leak
        // into the next.
        json merged = defaults.is_object() ? defaults : json::object();
        // The patch replaces arrays whole, so an entry that gives suitColors must list all four. A
        // null in an entry removes the default's key, and the field falls back to the value in
        // code. An entry that is not an object still yields a style, so the indices after it do
        // not shift.
        if ((*styles)[i].is_object())
            merged.merge_patch((*styles)[i]);
        out.push_back(read(merged, std::string(key) + "[" + std::to_string(i) + "]", error));
    }
    return out;
}

template <class Style> const Style& Pick(const std::vector<Style>& list, int index)
{
    // Being static, the fallback outlives the call, so a reference to it may be returned.
    static const Style fallback{};
    if (list.empty())
        return fallback;
    // With eight backs, index 8 and index -1 both give back 0.
    if (index < 0 || index >= int(list.size()))
        return list.front();
    return list[size_t(index)];
}

} // namespace

bool ParseHexColor(const std::string& text, Rgba& out)
{
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#')
        return false;
    float v[4] = {0, 0, 0, 1};
    // Each pass reads two digits, and alpha stays 1 unless a fourth pair is present. "#ff8000" has
    // 7 characters, so i runs from 0 to 2 and gives 1, 128/255 (about 0.502) and 0.
    for (size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        const int hi = Host::HexDigitValue(text[1 + i * 2]), lo = Host::HexDigitValue(text[2 + i * 2]);
        if (hi < 0 || lo < 0)
            return false;
        v[i] = float(hi * 16 + lo) / 255.f;
    }
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

const FaceStyle& ArtSet::Face(int index) const
{
    return Pick(faces, index);
}
const BackStyle& ArtSet::Back(int index) const
{
    return Pick(backs, index);
}
const TableStyle& ArtSet::Table(int index) const
{
    return Pick(tables, index);
}

ArtSet ArtSet::FromJsonText(const std::string& text, std::string* error)
{
    ArtSet set;
    // With exceptions turned off, broken text yields a discarded value, which the next test
    // catches.
    const json root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        if (error)
            *error = "not a JSON object";
        return set;
    }
    if (auto card = root.find("card"); card != root.end() && card->is_object())
        Reader(*card, "card", error).Get("cornerRadius", set.cornerRadius);
    set.faces = ReadList<FaceStyle>(root, "faces", ReadFace, error);
    set.backs = ReadList<BackStyle>(root, "backs", ReadBack, error);
    set.tables = ReadList<TableStyle>(root, "tables", ReadTable, error);
    if (auto ui = root.find("ui"); ui != root.end() && ui->is_object())
        set.ui = ReadUi(*ui, error);
    return set;
}

ArtSet ArtSet::Load(const std::string& path)
{
    const auto text = Host::ReadWholeFile(path);
    if (!text) {
        Log::Warning("art: cannot read " + path + "; the cards use the plain built-in style");
        // The lists are empty here, so every later lookup returns the style built into the code.
        return ArtSet{};
    }
    std::string error;
    ArtSet set = FromJsonText(*text, &error);
    if (!error.empty())
        Log::Warning("art: " + path + ": " + error + "; built-in values used there");
    if (int(set.faces.size()) < FaceStyleCount || int(set.backs.size()) < BackCount ||
        int(set.tables.size()) < TableCount)
        Log::Warning("art: " + path + " has fewer styles than the game offers; the missing ones repeat the first");
    return set;
}

std::string ArtSet::DefaultPath()
{
    // The environment variable wins over the directory compiled in, and an empty value counts as
    // unset. The last resort is relative to the working directory.
    if (const char* dir = std::getenv("SPIDER_ASSETS_DIR"); dir && *dir)
        return std::string(dir) + "/designer/art.json";
#ifdef SPIDER_ASSETS_DIR
    return std::string(SPIDER_ASSETS_DIR) + "/designer/art.json";
#else
    return "assets/designer/art.json";
#endif
}

} // namespace Tindra::Art
