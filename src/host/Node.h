#pragma once
// Scene nodes and the components a node may carry (sprite, box collider, text label, flat mesh).
//
// Ownership: whoever creates a Node holds it (usually a std::unique_ptr in a game object). A parent only
// points at its children. Destroying a node detaches it from its parent, orphans its children (keeping
// their world positions), kills the tweens that target it, and removes its components from the scene.
// Rotation is Euler degrees applied z, then x, then y; a y-rotation turns a sprite about the vertical
// axis (the card flip), which the renderer shows as a horizontal squeeze. Transform setters mark the scene
// dirty (Scene::MarkDirty); component fields are plain data, so code that changes them marks it too
// (tweens and the game's own setters do).
#include "host/Math.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tindra::Host {

class Node;
class ITouchInput;

enum class SpriteDrawMode
{
    Simple, // the picture stretched to Size
    Sliced  // nine-slice: corners keep their size, edges and middle stretch to Size
};

class Sprite
{
public:
    explicit Sprite(Node& node);
    ~Sprite();
    Node& GetNode() const { return _node; }

    std::string PictureId;          // key into the art set; empty draws nothing
    Color Tint{};                   // multiplied with the picture; Tint.a is the opacity
    int SortingOrder = 0;           // higher draws later (on top) within a layer
    int SortingLayer = 0;           // layers draw in ascending order; 0 is "Default"
    Vec2 Size{1, 1};                // drawn size in world units (before the node's scale)
    SpriteDrawMode DrawMode = SpriteDrawMode::Simple;
    bool Enabled = true;            // drawn when enabled and the node is active in the hierarchy
    bool FlipX = false;

    float Alpha() const { return Tint.a; }
    void SetAlpha(float a) { Tint.a = a; }

private:
    Node& _node;
};

enum class TextAlign
{
    Left,
    Center,
    Right
};

class TextLabel
{
public:
    explicit TextLabel(Node& node);
    ~TextLabel();
    Node& GetNode() const { return _node; }

    std::string Text;
    Color Tint{};
    float FontSize = 0.3f;      // world units of line height; the largest size that fits Box when AutoSize
    Vec2 Box{4, 0.5f};          // layout box, centred on the node
    bool AutoSize = true;
    bool Bold = false;
    TextAlign Align = TextAlign::Center;
    int SortingOrder = 0;
    int SortingLayer = 0;
    bool Enabled = true;

private:
    Node& _node;
};

// A flat polygon in the node's local space, drawn as a triangle fan around its first vertex unless
// Indices are given.
class Mesh
{
public:
    explicit Mesh(Node& node);
    ~Mesh();
    Node& GetNode() const { return _node; }

    std::vector<Vec2> Vertices;
    std::vector<int> Indices; // triangles; empty = fan
    Color Tint{};
    int SortingOrder = 0;
    int SortingLayer = 0;
    bool Enabled = true;

private:
    Node& _node;
};

class BoxCollider
{
public:
    explicit BoxCollider(Node& node);
    ~BoxCollider();
    BoxCollider(const BoxCollider&) = delete;
    BoxCollider& operator=(const BoxCollider&) = delete;
    Node& GetNode() const { return _node; }

    // The fields are behind setters because the scene keeps a compact copy of each collider (rank, receiver,
    // world box) for the point query; a setter keeps that copy current.
    Vec2 Size() const { return _size; } // world units before the node's scale, centred on the node plus Offset
    void SetSize(Vec2 size);
    Vec2 Offset() const { return _offset; }
    void SetOffset(Vec2 offset);
    bool Enabled() const { return _enabled; } // queried only when enabled and the node is active in the hierarchy
    void SetEnabled(bool enabled);
    int Priority() const { return _priority; } // higher answers first in point queries (cards above piles)
    void SetPriority(int priority);
    int SortingOrder() const { return _sortingOrder; } // within one priority, higher answers first
    void SetSortingOrder(int sortingOrder);
    ITouchInput* Receiver() const { return _receiver; } // who gets the touches on this collider
    void SetReceiver(ITouchInput* receiver);

    // Computed from the node's transform now, without the scene's copy.
    bool ContainsWorldPoint(Vec2 worldPoint) const;

    // The box in the world: its centre and half sizes.
    struct WorldBox
    {
        Vec2 centre;
        Vec2 half;
        bool Contains(Vec2 p) const
        {
            return std::abs(p.x - centre.x) <= half.x && std::abs(p.y - centre.y) <= half.y;
        }
    };
    WorldBox ComputeWorldBox() const;

private:
    friend class Scene;
    Node& _node;
    size_t _slot = 0; // index in the scene's registry
    Vec2 _size{1, 1};
    Vec2 _offset{};
    bool _enabled = true;
    int _priority = 0;
    int _sortingOrder = 0;
    ITouchInput* _receiver = nullptr;
};

class Node
{
public:
    explicit Node(std::string name = {});
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    Node* Parent() const { return _parent; }
    const std::vector<Node*>& Children() const { return _children; }
    // keepWorld: the node keeps its world position/rotation/scale; otherwise its local values stay.
    void SetParent(Node* parent, bool keepWorld = true);
    int SiblingIndex() const;

    bool ActiveSelf() const { return _active; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    Vec3 LocalPosition() const { return _localPosition; }
    void SetLocalPosition(Vec3 p);
    Vec3 LocalEulerAngles() const { return _localEuler; } // degrees
    void SetLocalEulerAngles(Vec3 degrees);
    Vec3 LocalScale() const { return _localScale; }
    void SetLocalScale(Vec3 s);

    Vec3 Position() const; // world
    void SetPosition(Vec3 world);
    Vec3 LossyScale() const; // world scale (product of the chain)
    Vec3 TransformPoint(Vec3 local) const;      // local → world
    Vec3 InverseTransformPoint(Vec3 world) const; // world → local
    bool IsWorldUnrotated() const { return World().unrotated; } // no node on the chain is rotated

    Sprite* GetSprite() const { return _sprite.get(); }
    Sprite& AddSprite();
    TextLabel* GetText() const { return _text.get(); }
    TextLabel& AddText();
    Mesh* GetMesh() const { return _mesh.get(); }
    Mesh& AddMesh();
    BoxCollider* GetCollider() const { return _collider.get(); }
    BoxCollider& AddCollider();

    // Every sprite and text label of this node and its descendants (BaseElement, fades of groups).
    void CollectSprites(std::vector<Sprite*>& out);
    void CollectTexts(std::vector<TextLabel*>& out);

    // Depth-first search by name among descendants.
    Node* Find(const std::string& name);

private:
    // The world transform (world = linear * local + origin, and the product of the scales), kept until
    // this node or an ancestor moves: a point query over every collider then walks no parent chain.
    // A dirty node has only dirty descendants, so marking a subtree stops at the first dirty node.
    struct WorldCache
    {
        bool valid = false;
        float linear[3][3];
        Vec3 origin;
        Vec3 scale;
        bool unrotated = true; // no node on the chain is rotated: linear is the diagonal of scale
    };
    const WorldCache& World() const;
    void TransformChanged();

    // Whether this node and every ancestor are active, kept the same way until an activity or a parent
    // on the chain changes.
    void ActivityChanged();
    mutable bool _activeValid = false;
    mutable bool _activeInHierarchy = true;
    mutable WorldCache _world;
    std::string _name;
    Node* _parent = nullptr;
    std::vector<Node*> _children;
    bool _active = true;
    Vec3 _localPosition{};
    Vec3 _localEuler{};
    Vec3 _localScale{1, 1, 1};
    std::unique_ptr<Sprite> _sprite;
    std::unique_ptr<TextLabel> _text;
    std::unique_ptr<Mesh> _mesh;
    std::unique_ptr<BoxCollider> _collider;
};

} // namespace Tindra::Host
