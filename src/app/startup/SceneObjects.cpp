/*
 * Owns the live objects in one list in creation order, and finds them again by comparing pointers.
 * Destruction takes an object out of the list before deleting it, so its destructor no longer
 * finds itself alive. While an Awake is running, Destroy parks the object instead, and the
 * outermost Adopt deletes the parked ones once its Awake has returned.
 */
#include "app/startup/SceneObjects.h"

#include <algorithm>

namespace Tindra::Common {

namespace {

struct Entry
{
    std::unique_ptr<SceneObject> object;
    bool persistent = false;
};

struct State
{
    std::vector<Entry> entries;                       // creation order
    std::vector<std::unique_ptr<SceneObject>> doomed; // destroyed during an Awake, deleted after it
    int awakeDepth = 0;
};

// Never destroyed: the app tears its scenes down itself, before static destruction begins.
State& S()
{
    static State* state = new State;
    return *state;
}

std::vector<Entry>::iterator FindEntry(const SceneObject* object)
{
    auto& entries = S().entries;
    return std::find_if(entries.begin(), entries.end(), [object](const Entry& e) { return e.object.get() == object; });
}

// Takes the newest matching entry out before deleting it, so that a destructor that creates or destroys
// objects meets a consistent list.
void DestroyNewestWhere(bool persistent)
{
    // The search restarts each round, because the destructor may have changed the list and made
    // the iterators invalid.
    for (;;) {
        auto& entries = S().entries;
        auto it = std::find_if(entries.rbegin(), entries.rend(),
                               [persistent](const Entry& e) { return e.persistent == persistent; });
        if (it == entries.rend())
            return;
        std::unique_ptr<SceneObject> object = std::move(it->object);
        // A reverse iterator's base() is one place past its element, so it is advanced first: for
        // the last element, next(it).base() points at that element rather than at end().
        entries.erase(std::next(it).base());
        object.reset();
    }
}

} // namespace

SceneObject* SceneObjects::Adopt(std::unique_ptr<SceneObject> object)
{
    if (!object)
        return nullptr;
    SceneObject* raw = object.get();
    State& state = S();
    state.entries.push_back({std::move(object), false});
    // A depth rather than a flag, because an Awake may create objects whose own Awake runs inside
    // it.
    ++state.awakeDepth;
    raw->Awake();
    --state.awakeDepth;
    // Only the address is compared, so this also works for an object that has just left the list.
    const bool alive = IsAlive(raw);
    if (state.awakeDepth == 0) {
        // Swapped into a local first, so that destructors which park more objects don't alter the
        // vector being cleared.
        std::vector<std::unique_ptr<SceneObject>> doomed;
        doomed.swap(state.doomed);
        doomed.clear();
    }
    return alive ? raw : nullptr;
}

void SceneObjects::Destroy(SceneObject* object)
{
    auto it = FindEntry(object);
    if (it == S().entries.end())
        return;
    std::unique_ptr<SceneObject> owned = std::move(it->object);
    S().entries.erase(it);
    if (S().awakeDepth > 0)
        S().doomed.push_back(std::move(owned));
}

void SceneObjects::DontDestroyOnLoad(SceneObject* object)
{
    auto it = FindEntry(object);
    if (it != S().entries.end())
        it->persistent = true;
}

bool SceneObjects::IsAlive(const SceneObject* object)
{
    return object && FindEntry(object) != S().entries.end();
}

bool SceneObjects::IsPersistent(const SceneObject* object)
{
    auto it = FindEntry(object);
    return it != S().entries.end() && it->persistent;
}

std::vector<SceneObject*> SceneObjects::Live()
{
    std::vector<SceneObject*> live;
    for (const Entry& entry : S().entries)
        live.push_back(entry.object.get());
    return live;
}

void SceneObjects::UnloadScene()
{
    DestroyNewestWhere(false);
}

void SceneObjects::DestroyPersistent()
{
    DestroyNewestWhere(true);
}

int SceneObjects::Count()
{
    return int(S().entries.size());
}

} // namespace Tindra::Common
