#include "host/Scene.h"

#include "host/Node.h"

#include <algorithm>

namespace Tindra::Host {

namespace {

struct Registry
{
    std::vector<Sprite*> sprites;
    std::vector<TextLabel*> texts;
    std::vector<Mesh*> meshes;
    std::vector<BoxCollider*> colliders; // registration order: the last tie-break of the point query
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

bool Queryable(const BoxCollider& c, Vec2 worldPoint)
{
    return c.Enabled && c.GetNode().ActiveInHierarchy() && c.ContainsWorldPoint(worldPoint);
}

// Whether a answers before b; ia and ib are their registration indexes.
bool Ahead(const BoxCollider& a, size_t ia, const BoxCollider& b, size_t ib)
{
    if (a.Priority != b.Priority)
        return a.Priority > b.Priority;
    if (a.SortingOrder != b.SortingOrder)
        return a.SortingOrder > b.SortingOrder;
    return ia > ib;
}

} // namespace

std::vector<BoxCollider*> Scene::QueryPoint(Vec2 worldPoint)
{
    const auto& all = Reg().colliders;
    std::vector<size_t> hits;
    for (size_t i = 0; i < all.size(); ++i)
        if (Queryable(*all[i], worldPoint))
            hits.push_back(i);
    std::sort(hits.begin(), hits.end(), [&all](size_t a, size_t b) { return Ahead(*all[a], a, *all[b], b); });
    std::vector<BoxCollider*> result;
    result.reserve(hits.size());
    for (size_t i : hits)
        result.push_back(all[i]);
    return result;
}

namespace {

// The order is checked before the point: the rank is in the collider itself, while the point test reaches
// into its node, so colliders that could not win anyway cost no more than a comparison.
BoxCollider* Topmost(const std::vector<BoxCollider*>& all, Vec2 worldPoint, bool needReceiver)
{
    size_t best = all.size();
    for (size_t i = 0; i < all.size(); ++i) {
        const BoxCollider& c = *all[i];
        if ((needReceiver && !c.Receiver) || (best != all.size() && !Ahead(c, i, *all[best], best)))
            continue;
        if (Queryable(c, worldPoint))
            best = i;
    }
    return best == all.size() ? nullptr : all[best];
}

} // namespace

BoxCollider* Scene::QueryTopmost(Vec2 worldPoint)
{
    return Topmost(Reg().colliders, worldPoint, false);
}

BoxCollider* Scene::QueryTopmostReceiver(Vec2 worldPoint)
{
    return Topmost(Reg().colliders, worldPoint, true);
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
    Add(Reg().colliders, c);
}
void Scene::Unregister(BoxCollider* c)
{
    Remove(Reg().colliders, c);
}

} // namespace Tindra::Host
