#pragma once
// Draws the scene registry (sprites, text labels, meshes) through an SDL renderer, in the order of
// (sorting layer, sorting order, kind, registration), kind being sprites, then meshes, then texts.
// Pictures are painted at the pixel size they cover on screen and kept as textures per id and size; a
// texture not used for a while is dropped when the cache grows past its budget. The pictures a frame shows
// for the first time are painted side by side on workers (those that need the fonts' glyphs on the main
// thread meanwhile), and pictures guessed for a coming scene are painted while an earlier one shows and
// uploaded by the next frame, so the frame that first shows them only draws. The screen-space UI layer
// (host/UiLayer.h) draws last, over the table, each command inside its clip rectangle.
//
// A frame is first turned into a list of draw operations (a textured quad, a mesh, a filled rectangle).
// What did not change is kept in two render targets: the table's resting operations over the clear
// colour, and that picture with the UI's resting operations over it. A frame copies the second target
// and draws only the operations that changed (a dragged run, a tween, particles) over it, together with
// every later operation whose box overlaps one of them, so that the picture is the same as drawing the
// whole list. An operation that differs from the one kept, or comes in another order, invalidates the
// target that holds it; a change of the UI alone redraws only the UI's target over the table's, and a
// target is redrawn only in the rectangles where its operations changed. On SDL's software renderer the
// screen keeps its pixels between frames, so a frame copies the cached picture only where the last
// frame's moving operations were and where this frame's go, and reports those rectangles for the window
// to send on. Once the scene rests, Settle takes what is still drawn over the targets into them.
//
// A run of UI commands that moves as one (a sliding window, host/UiLayer.h) is drawn into a picture of
// its own, where it rests, and that picture is drawn moved: while the window slides each frame blends
// one picture instead of every control. The picture is drawn again only when the run's operations
// differ from those it holds, and then only in the regions that changed. With caching off it is drawn
// afresh every frame.
//
// A large plain box of the UI (a window's panel, a button) is painted only as large as its corners need
// and drawn in parts, its edges stretched and its inside filled: painting and tinting a screen-sized panel
// whole would take most of the frame its window starts to slide on.
#include "host/sdl/SdlCoords.h"

#include <SDL_render.h>

#include <atomic>
#include <cstdint>
#include <future>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Tindra::Art {
class CardArt;
}

namespace Tindra::Host {
struct UiDrawCommand;
struct UiGroup;
}

namespace Tindra::Host::Sdl {

using Art::CardArt;
class FontCache;

class SceneRenderer
{
  public:
    SceneRenderer(SDL_Renderer* renderer, CardArt& art, FontCache& fonts);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Clears to the camera's background and draws every visible component; does not present. Returns
    // false when a picture was shown from a texture of another size because this frame's painting budget
    // was spent: the caller should draw another frame soon.
    bool Draw(const WindowMetrics& metrics);

    // Draws the last frame again, taking what it drew over the cached layers into them: called once the
    // scene has come to rest (the last frames of an animation leave its cards out of the cache), so that
    // the frame that next moves something starts from a cache that holds everything else. The same
    // pixels; false when there was nothing to take in.
    bool Settle(const WindowMetrics& metrics);

    // Starts painting a picture on a worker (once StartPrepaints is called), so that the frame that first
    // shows it at this size only draws it; `pixelsPerUnit` and `sliced` as the sprite or UI command will
    // show it. Pictures whose painting needs the fonts' glyphs are left to the frame that shows them. A
    // guess is dropped unshown when the window's size changes, and two frames after the first frame that
    // shows one of the guesses (the scene they were for has come).
    void Prepaint(const std::string& id, int widthPixels, int heightPixels, float pixelsPerUnit, bool sliced);
    // Starts the workers for the pictures asked for so far: called once a frame is on screen, so that
    // the first frame does not share the processor with them.
    void StartPrepaints();
    // Off: the frame that first shows a picture paints it on the main thread, and Prepaint is ignored
    // (the reference the pictures painted ahead are compared with). On by default: a frame that needs
    // several new pictures has the workers paint them side by side.
    void SetPaintAhead(bool on);

    // Drops every texture (the renderer lost them, or the art changed).
    void ClearCache();
    // The screen no longer holds what the last frame left there (a new window surface, or one drawn
    // over by something else): the next frame draws all of it.
    void ForgetScreen() { _screen.known = false; }
    // Where the last Draw changed the screen, in pixels; null when any pixel may have changed. A window
    // whose pixels live in memory (SDL's software renderer) need only send these on.
    const std::vector<SDL_Rect>* ChangedRects() const { return _screen.whole ? nullptr : &_screen.changed; }
    size_t CachedTextures() const { return _textures.size(); }
    // Text lines and pictures rasterised since the renderer was made: a frame that re-rasterises more
    // than what changed shows up here.
    uint64_t TextLinesRasterised() const { return _textLinesRasterised; }
    uint64_t PicturesPainted() const { return _picturesPainted; }
    // Of those, the ones a worker painted; and the pictures painted or being painted ahead that no frame
    // has shown yet.
    uint64_t PicturesPaintedAhead() const { return _picturesPaintedAhead; }
    // Pictures the workers painted, shown or not: beyond those painted ahead, work thrown away.
    uint64_t PicturesPaintedByWorkers() const { return _picturesPaintedByWorkers.load(); }
    size_t PicturesWaiting() const { return _prepainting.size(); }

    // Painting time allowed per frame before stand-ins are used (a window resize repaints everything).
    void SetPaintBudgetSeconds(double seconds) { _budgetSeconds = seconds; }

    // The pixel size a sprite's picture is painted at: its drawn size in world units times the node's
    // scale times the camera's pixels per unit, at least one pixel, at most 4096.
    static std::pair<int, int> PicturePixels(float sizeX, float sizeY, float scaleX, float scaleY, float pixelsPerUnit);

    // Off: every frame draws the whole list straight to the screen (the reference the cached frames are
    // compared with). On by default where the renderer has render targets.
    void SetLayerCaching(bool on);
    // Off: tinted pictures are drawn with SDL's own tint (the reference the tinted copies are compared
    // with). On by default on SDL's software renderer.
    void SetTintedCopies(bool on) { _tintedCopies = on; }
    // Off: the UI's large plain boxes are painted whole at their size (the reference the boxes drawn in
    // parts are compared with). On by default.
    void SetSlicedBoxes(bool on) { _slicedBoxes = on; }

    // A moving window's control that changes is drawn over the window's picture, not into it, until it
    // has kept still this many frames: an entrance animation's fades and growing controls then leave the
    // picture alone while they run. A few frames, as tweens on game time may skip one, and each going
    // and coming back draws part of the picture again.
    static constexpr uint64_t KeptStillFrames = 4;

    // What the last Draw did, for tests and measurements.
    struct FrameStats
    {
        size_t operations = 0;  // in the frame's list
        size_t drawnDirect = 0; // drawn over the cached picture (everything when nothing was cached)
        bool tableRebuilt = false;
        bool uiRebuilt = false;
        size_t groupsRedrawn = 0; // moving runs drawn into their pictures this frame
        size_t groupsPatched = 0; // moving runs whose pictures were drawn again only where they changed
        size_t boxesInParts = 0;  // UI boxes painted small and drawn in parts
        size_t pixelsCopied = 0;  // of the cached picture onto the screen
    };
    const FrameStats& LastFrame() const { return _stats; }

  private:
    struct Entry
    {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        uint64_t lastUsedFrame = 0;
        uint64_t serial = 0; // never reused, unlike a texture's address
        bool opaque = false;
        bool tinted = false; // a tinted copy of another entry
    };

    // One draw call. Two operations with the same source, texture, vertices, colour and clip put the same
    // pixels on the same picture.
    struct DrawOp
    {
        enum class Type : uint8_t
        {
            Quad,
            Mesh,
            Fill
        };
        Type type = Type::Quad;
        bool ui = false;
        bool opaque = false; // an opaque texture drawn at full opacity: copied, not blended
        bool clipped = false;
        bool exact = false;           // drawn texel for pixel (or a plain fill): a clip rectangle cuts it cleanly
        uint8_t stretched = 0;        // a box's middle part, its texels alike along x (1) or y (2), stretched
        const void* source = nullptr; // the component or UI command it comes from
        int part = 0;                 // a text's line, a UI command's index
        SDL_Texture* texture = nullptr;
        uint64_t textureSerial = 0;
        SDL_Vertex quad[4]{};
        std::vector<SDL_Vertex> vertices; // meshes
        std::vector<int> indices;
        SDL_FRect fill{};
        SDL_Color colour{};
        SDL_Rect clip{};
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0; // the pixels it may touch

        bool SameDrawing(const DrawOp& o) const;
        bool Overlaps(const DrawOp& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    };

    struct Layer
    {
        SDL_Texture* target = nullptr;
        std::vector<DrawOp> ops; // what the target holds, in drawing order
        bool valid = false;      // ops are this frame's
        bool built = false;      // the target's pixels are those of ops
    };

    const Entry* Picture(const std::string& id, int w, int h, float pixelsPerUnit, bool sliced, bool& standIn);
    const Entry* TextLine(const std::string& font, const std::string& text, int pointSize);
    // A picture's bytes as its texture takes them.
    struct Pixels
    {
        std::vector<uint8_t> argb;
        bool opaque = false;
        bool valid = false;
    };
    static Pixels ToPixels(const std::vector<uint8_t>& rgba, int w, int h);
    SDL_Texture* Upload(const Pixels& pixels, int w, int h, uint64_t& serial);
    const Entry* Keep(const std::string& id, const std::string& key, const Pixels& pixels, int w, int h);
    void Trim();
    // A copy of a picture with its tint applied, for SDL's software renderer, whose blitter with a tint
    // is several times slower than without; null where there is no such gain or no copy can be made.
    const Entry* Tinted(const Entry& source, SDL_Color colour);
    bool BuildTableOps(const WindowMetrics& metrics);
    bool BuildUiOps();
    bool AddUiCommand(size_t index, const UiDrawCommand& command);
    // A large box whose middle is alike (a panel, a button) painted only as large as its ends need and
    // drawn in up to nine parts, the middle ones stretched: false where it is better drawn whole.
    // Texels alike kept in the middle of a shortened side of a box drawn in parts; its parts stretch the
    // inner half of them, so that SDL's rounding of a stretched source, cut by a clip rectangle or
    // filtered, still reads alike texels.
    static constexpr int BoxMiddle = 16;
    struct BoxParts
    {
        int marginX, marginY;     // the ends kept as painted
        int pictureW, pictureH;   // the size the box is painted at
        bool cutX, cutY;          // the sides shortened
    };
    // How a UI box of w x h pixels is drawn in parts, or nullopt where it is drawn whole (the frame that
    // draws it and the painting ahead must agree on the picture's size).
    static std::optional<BoxParts> BoxPartsOf(const UiDrawCommand& command, int w, int h);
    bool AddSlicedBox(size_t index, const UiDrawCommand& command, int w, int h, SDL_Color colour,
                      const SDL_Rect* clip, bool& complete);
    void AddQuad(const void* source, int part, bool ui, const Entry& texture, const SDL_FPoint (&corners)[4],
                 SDL_Color colour, bool flipX, bool exactSize, const SDL_Rect* clip);
    // `blend` overrides how the operation meets what lies under it (a group's picture starts transparent).
    void Execute(const DrawOp& op, const SDL_Rect* region = nullptr, const SDL_BlendMode* blend = nullptr);
    // Replaces the operations from `first` on (one moving run's, where it rests) by one quad of the run's
    // picture, moved by the offset; draws the picture when it does not hold these operations.
    void AddGroup(size_t ordinal, size_t first, const UiGroup& run, int screenW, int screenH);
    void DropGroups(size_t keep);
    struct GroupPicture;
    struct GroupMotion;
    // Splits a run's operations, keeping their order: `beneath` a see-through panel, `ops` what the picture
    // holds, `over` what changes frame after frame (an entrance animation's fades and growing controls)
    // and whatever lies over those. Drawn in that order they look as the window drawn at rest where it is,
    // but for the rounding of soft edges in the picture (truer than all of them in the picture, where a
    // see-through control over nothing comes out darker), and the picture stays as it is while they change.
    void SplitGroup(GroupMotion& motion, const void* owner, std::vector<DrawOp>& ops, std::vector<DrawOp>& beneath,
                    std::vector<DrawOp>& over);
    static void MoveBy(DrawOp& op, int dx, int dy);
    // Appends the operations to the frame's list, moved by the offset.
    void AppendMoved(std::vector<DrawOp>& ops, int dx, int dy);
    // Draws the run's operations into its picture and appends the picture's quad, moved by the offset.
    void AddGroupPicture(GroupPicture& g, std::vector<DrawOp>& ops, size_t ordinal, int offsetX, int offsetY,
                         int screenW, int screenH);
    // Draws again only the part of a run's picture that its changed operations cover, when the rest of
    // the run is the same and in the same place; false when it is better drawn whole.
    bool PatchGroup(GroupPicture& g, std::vector<DrawOp>& ops, int screenW, int screenH);
    // A large see-through fill is drawn as a copy of a picture of its colour at constant opacity: SDL's
    // software renderer blends that several times faster than it blends a filled rectangle.
    SDL_Texture* FillPicture(SDL_Color colour, int w, int h);
    // The `from` texels of a picture stretched to w x h, as a picture of its own: on SDL's software
    // renderer a box's stretched edges then blend as plain copies. Null elsewhere, or when it cannot be made.
    const Entry* Stretched(const Entry& source, const SDL_Rect& from, int w, int h);
    void DrawCached(int width, int height, SDL_Color background);
    bool MakeTargets(int width, int height);
    void DropTargets();
    void Rebuild(Layer& layer, const std::vector<size_t>& indices, SDL_Texture* below, SDL_Color background);
    // Where a layer's picture changes if it is to hold `indices` instead, as rectangles that do not meet:
    // false when it is better redrawn whole; none when nothing changes. `region` may come in with a start.
    bool ChangedRegion(const Layer& layer, const std::vector<size_t>& indices, std::vector<SDL_Rect>& region) const;
    void Patch(Layer& layer, const std::vector<size_t>& indices, const std::vector<SDL_Rect>& region,
               SDL_Texture* below, SDL_Color background);

    SDL_Renderer* _renderer;
    CardArt& _art;
    FontCache& _fonts;
    std::unordered_map<std::string, Entry> _textures;
    std::unordered_map<std::string, std::vector<std::string>> _keysById; // for stand-ins
    std::vector<std::string> _unknownIds;
    uint64_t _frame = 0;
    double _budgetSeconds = 0.012;
    double _paintedThisFrame = 0;
    size_t _bytes = 0;
    size_t _tintBytes = 0;
    size_t _tintBudget = size_t(2) << 20;
    bool _software = false;
    bool _tintedCopies = true;
    bool _slicedBoxes = true;
    uint64_t _nextSerial = 1;

    static std::string PictureKey(const std::string& id, int w, int h, float ppu, bool sliced);
    struct Request
    {
        std::string key, id;
        int w = 0, h = 0;
        float ppu = 1.f;
        bool sliced = false;
        bool guess = false;
    };
    // A request a worker may paint: the art knows the id and paints it without glyphs.
    bool Paintable(const Request& r) const;
    // Hands the requests to a few workers, the largest first, each on the least loaded.
    void PaintOffThread(std::vector<Request> requests);
    // Starts the workers for the pictures this frame shows that are neither kept nor on their way.
    void PaintAhead();
    // Uploads what the workers finished since the last frame, so that the frame that shows it only draws.
    void UploadAhead();
    // Drops what was painted ahead and not shown when it was wanted (see Prepaint).
    void DropStaleAhead(const WindowMetrics& metrics);
    void ShownAhead(bool guess);
    void Drop(const std::string& key);
    struct Ahead
    {
        std::future<Pixels> pixels;
        std::string id;
        int w = 0, h = 0;
        float ppu = 1.f;
        bool scaleInKey = true; // the key names everything the pixels depend on
        bool guess = false;     // from Prepaint, for a coming scene; else for the frame that started it
        bool askedThisFrame = false;
    };
    struct Uploaded
    {
        std::string id;
        bool guess = false;
    };
    std::vector<Request> _prepaintQueue;
    std::unordered_map<std::string, Ahead> _prepainting; // by texture key
    std::vector<std::future<void>> _workers;
    int _drawnW = 0, _drawnH = 0; // the last frame's window size, pixels
    std::unordered_map<std::string, Uploaded> _uploadedAhead; // by texture key, until a frame shows it
    int _guessW = 0, _guessH = 0;   // the window's pixel size the guesses are for
    uint64_t _guessesShownFrame = 0; // the first frame that showed one of them
    bool _paintAhead = true;
    uint64_t _picturesPaintedAhead = 0;
    std::atomic<uint64_t> _picturesPaintedByWorkers{0};

    // On SDL's software renderer the screen is memory that keeps its pixels from frame to frame: the
    // cached picture with the last frame's moving operations over it. A frame then copies from the
    // cached picture only where those were, where the new ones go and where the picture itself changed.
    struct ScreenState
    {
        bool known = false;          // the screen holds `source`'s picture with `drawn` over it
        SDL_Texture* source = nullptr;
        std::vector<SDL_Rect> drawn; // where the last frame drew over the copy
        std::vector<SDL_Rect> changed; // what the last frame changed (valid unless `whole`)
        bool whole = true;
    };
    // Adds a rectangle to a short list of ones that do not meet, merging it with those it meets.
    static void AddRect(std::vector<SDL_Rect>& rects, SDL_Rect r);
    // The pixels an operation may touch, a pixel wider all round, within the screen.
    SDL_Rect Bounds(const DrawOp& op, int width, int height) const;
    void PutOnScreen(const std::vector<size_t>& loose, const std::vector<SDL_Rect>& patched, bool pictureRedone,
                     int width, int height, SDL_Color background);

    std::vector<DrawOp> _ops;      // this frame's list: the table's, then the UI's
    std::vector<DrawOp> _previous; // the last frame's
    bool _caching = true;
    Layer _table; // the clear colour and the table's resting operations
    Layer _ui;    // _table's picture and the UI's resting operations
    int _targetW = 0, _targetH = 0;
    SDL_Color _targetBackground{};
    // One picture per moving run, by its place among the frame's runs.
    struct GroupPicture
    {
        SDL_Texture* target = nullptr;
        int x = 0, y = 0, w = 0, h = 0; // where the picture lies when the run rests, screen pixels
        uint64_t serial = 0;
        std::vector<DrawOp> ops; // what it holds, where the run rests
    };
    std::vector<GroupPicture> _groups;
    // Pictures of runs that stopped moving, kept for the same window's next slide (it leaves as it came).
    std::vector<GroupPicture> _restingGroups;
    // How a moving run's operations have been changing, by its place among the frame's runs.
    struct GroupMotion
    {
        struct Change
        {
            uint64_t last = 0; // the frame it last drew differently from the frame before
            bool over = false; // drawn over the picture until it has kept still a while
        };
        std::vector<DrawOp> previous;                 // the run's operations on its last frame
        std::unordered_map<uint64_t, Change> changes; // by operation
        uint64_t frame = 0;                           // of `previous`
        const void* owner = nullptr;                  // of the run `previous` was
    };
    std::vector<GroupMotion> _motions;
    bool _drawingGroup = false; // into a picture with an alpha channel: fills are filled, not copied
    uint64_t _framesSinceRebuild = 0;
    bool _settling = false; // this frame takes in everything that did not change
    // The frame an operation's source last drew differently (a guess at what will move next).
    std::unordered_map<uint64_t, uint64_t> _lastChange;
    FrameStats _stats;
    ScreenState _screen;
    uint64_t _textLinesRasterised = 0;
    uint64_t _picturesPainted = 0;
};

} // namespace Tindra::Host::Sdl
