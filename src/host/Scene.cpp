#include "host/Scene.h"

#include "host/Node.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

namespace Tindra::Host {

namespace {

// What the point query needs of one collider. The box and the activity are filled in on demand and dropped
// when the node moves or an activity on its chain changes; the rest is copied by the collider's setters.
struct ColliderEntry
{
    BoxCollider::WorldBox box{};
    int priority = 0;
    int sortingOrder = 0;
    bool enabled = true;
    bool boxValid = false;
    bool activeValid = false;
    bool active = false;
};

struct Registry
{
    std::vector<Sprite*> sprites;
    std::vector<TextLabel*> texts;
    std::vector<Mesh*> meshes;
    std::vector<BoxCollider*> colliders; // registration order: the last tie-break of the point query
    std::vector<ColliderEntry> entries;  // one per collider, same order
    std::vector<ITouchInput*> receivers; // one per collider, same order: apart, the entries stay small
};

// Never destroyed: nodes held by static objects unregister after main returns.
Registry& Reg()
{
    static Registry* registry = new Registry;
    return *registry;
}

template <typename T> void Add(std::vector<T*>& list, T* item)
{
    list.push_back(item);
    Scene::MarkDirty();
}

template <typename T> void Remove(std::vector<T*>& list, T* item)
{
    // From the back: what goes away first is usually what came last (a window's parts, a flight).
    auto it = std::find(list.rbegin(), list.rend(), item);
    if (it != list.rend())
        list.erase(std::next(it).base());
    Scene::MarkDirty();
}

// Whether a answers before b; ia and ib are their registration indexes.
bool Ahead(const ColliderEntry& a, size_t ia, const ColliderEntry& b, size_t ib)
{
    if (a.priority != b.priority)
        return a.priority > b.priority;
    if (a.sortingOrder != b.sortingOrder)
        return a.sortingOrder > b.sortingOrder;
    return ia > ib;
}

bool Active(Registry& reg, size_t i)
{
    ColliderEntry& e = reg.entries[i];
    if (!e.activeValid) {
        e.active = reg.colliders[i]->GetNode().ActiveInHierarchy();
        e.activeValid = true;
    }
    return e.active;
}

bool Contains(Registry& reg, size_t i, Vec2 worldPoint)
{
    ColliderEntry& e = reg.entries[i];
    if (!e.boxValid) {
        e.box = reg.colliders[i]->ComputeWorldBox();
        e.boxValid = true;
    }
    return e.box.Contains(worldPoint);
}

// The box first: on a table most colliders lie elsewhere, and the box is in the entry. The receiver, the
// rank and the activity only for those under the point.
BoxCollider* Topmost(Registry& reg, Vec2 worldPoint, bool needReceiver)
{
    const size_t count = reg.entries.size();
    const ColliderEntry* entries = reg.entries.data(); // filling in a box or an activity adds no collider
    size_t best = count;
    for (size_t i = 0; i < count; ++i) {
        const ColliderEntry& e = entries[i];
        if (!e.enabled || !Contains(reg, i, worldPoint) || (needReceiver && !reg.receivers[i]))
            continue;
        if ((best == count || Ahead(e, i, entries[best], best)) && Active(reg, i))
            best = i;
    }
    return best == count ? nullptr : reg.colliders[best];
}

ColliderEntry& EntryAt(size_t slot, [[maybe_unused]] const BoxCollider& c)
{
    Registry& reg = Reg();
    assert(slot < reg.colliders.size() && reg.colliders[slot] == &c);
    return reg.entries[slot];
}

} // namespace

std::vector<BoxCollider*> Scene::QueryPoint(Vec2 worldPoint)
{
    Registry& reg = Reg();
    std::vector<size_t> hits;
    for (size_t i = 0; i < reg.entries.size(); ++i)
        if (reg.entries[i].enabled && Contains(reg, i, worldPoint) && Active(reg, i))
            hits.push_back(i);
    const auto& entries = reg.entries;
    std::sort(hits.begin(), hits.end(),
              [&entries](size_t a, size_t b) { return Ahead(entries[a], a, entries[b], b); });
    std::vector<BoxCollider*> result;
    result.reserve(hits.size());
    for (size_t i : hits)
        result.push_back(reg.colliders[i]);
    return result;
}

BoxCollider* Scene::QueryTopmost(Vec2 worldPoint)
{
    return Topmost(Reg(), worldPoint, false);
}

BoxCollider* Scene::QueryTopmostReceiver(Vec2 worldPoint)
{
    return Topmost(Reg(), worldPoint, true);
}

bool Scene::HasColliderFor(const ITouchInput* receiver)
{
    if (!receiver)
        return false;
    const auto& receivers = Reg().receivers;
    return std::find(receivers.begin(), receivers.end(), receiver) != receivers.end();
}

void Scene::ColliderChanged(const BoxCollider& c)
{
    ColliderEntry& e = EntryAt(c._slot, c);
    e.priority = c._priority;
    e.sortingOrder = c._sortingOrder;
    e.enabled = c._enabled;
    Reg().receivers[c._slot] = c._receiver;
}

void Scene::ColliderMoved(const BoxCollider& c)
{
    EntryAt(c._slot, c).boxValid = false;
}

void Scene::ColliderActivityChanged(const BoxCollider& c)
{
    EntryAt(c._slot, c).activeValid = false;
}

const std::vector<Sprite*>& Scene::Sprites()
{
    return Reg().sprites;
}
const std::vector<TextLabel*>& Scene::Texts()
{
    return Reg().texts;
}
const std::vector<Mesh*>& Scene::Meshes()
{
    return Reg().meshes;
}
const std::vector<BoxCollider*>& Scene::Colliders()
{
    return Reg().colliders;
}

void Scene::Register(Sprite* s)
{
    Add(Reg().sprites, s);
}
void Scene::Unregister(Sprite* s)
{
    Remove(Reg().sprites, s);
}
void Scene::Register(TextLabel* t)
{
    Add(Reg().texts, t);
}
void Scene::Unregister(TextLabel* t)
{
    Remove(Reg().texts, t);
}
void Scene::Register(Mesh* m)
{
    Add(Reg().meshes, m);
}
void Scene::Unregister(Mesh* m)
{
    Remove(Reg().meshes, m);
}
void Scene::Register(BoxCollider* c)
{
    Registry& reg = Reg();
    c->_slot = reg.colliders.size();
    reg.colliders.push_back(c);
    reg.entries.emplace_back();
    reg.receivers.push_back(nullptr);
    ColliderChanged(*c);
    MarkDirty();
}
void Scene::Unregister(BoxCollider* c)
{
    Registry& reg = Reg();
    const size_t slot = c->_slot;
    if (slot >= reg.colliders.size() || reg.colliders[slot] != c)
        return;
    reg.colliders.erase(reg.colliders.begin() + std::ptrdiff_t(slot));
    reg.entries.erase(reg.entries.begin() + std::ptrdiff_t(slot));
    reg.receivers.erase(reg.receivers.begin() + std::ptrdiff_t(slot));
    for (size_t i = slot; i < reg.colliders.size(); ++i)
        reg.colliders[i]->_slot = i;
    MarkDirty();
}

} // namespace Tindra::Host
