#pragma once
// The scene registry: every live sprite, text, mesh and collider, for the renderer and the point query.
// Components register themselves when created and leave when destroyed.
#include "host/Math.h"

#include <cstdint>
#include <vector>

namespace Tindra::Host {

class Sprite;
class TextLabel;
class Mesh;
class BoxCollider;
class ITouchInput;
class Node;

class Scene
{
public:
    // Colliders under a world point, enabled and active only, best first: higher Priority first, then
    // higher SortingOrder, then the one registered last.
    static std::vector<BoxCollider*> QueryPoint(Vec2 worldPoint);
    static BoxCollider* QueryTopmost(Vec2 worldPoint);
    // The first of QueryPoint's answer that has a Receiver, without making the list.
    static BoxCollider* QueryTopmostReceiver(Vec2 worldPoint);
    // Whether any collider (enabled or not) reports to `receiver`: one that left the scene no longer does.
    static bool HasColliderFor(const ITouchInput* receiver);

    static const std::vector<Sprite*>& Sprites();
    static const std::vector<TextLabel*>& Texts();
    static const std::vector<Mesh*>& Meshes();
    static const std::vector<BoxCollider*>& Colliders();

    // Something visible changed (a node moved, a sprite changed, a tween ran): the SDL backend renders
    // only when this was raised since its last frame. Cheap to call.
    static void MarkDirty() { ++_version; }
    static uint64_t Version() { return _version; }

    // Used by the components themselves.
    static void Register(Sprite*);
    static void Unregister(Sprite*);
    static void Register(TextLabel*);
    static void Unregister(TextLabel*);
    static void Register(Mesh*);
    static void Unregister(Mesh*);
    static void Register(BoxCollider*);
    static void Unregister(BoxCollider*);

private:
    // The registry keeps a compact record of every collider, so the point query reads one small array
    // instead of reaching into each collider and its node. The collider and its node tell it what changed.
    friend class BoxCollider;
    friend class Node;
    static void ColliderChanged(const BoxCollider&);         // its rank, receiver or enabled flag
    static void ColliderMoved(const BoxCollider&);           // its size or offset, or the node's world transform
    static void ColliderActivityChanged(const BoxCollider&); // the node's activity in the hierarchy

    static inline uint64_t _version = 1;
};

} // namespace Tindra::Host
