#pragma once
// The objects of the running scene, and those that survive scene loads. A scene is built in code by
// creating its objects here; loading the next scene destroys the running scene's objects (newest first)
// and keeps the ones marked persistent. An object may destroy itself, or find the others, when it joins the
// scene (Awake), which a constructor cannot. Main thread only.
#include <memory>
#include <string>
#include <vector>

namespace Tindra::Common {

class SceneObject
{
  public:
    explicit SceneObject(std::string name = {}) : _name(std::move(name)) {}
    virtual ~SceneObject() = default;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    bool IsActive() const { return _active; }
    void SetActive(bool active) { _active = active; }

  protected:
    friend class SceneObjects;
    // Runs once, right after the object joined the scene.
    virtual void Awake() {}

  private:
    std::string _name;
    bool _active = true;
};

class SceneObjects
{
  public:
    // Makes an object in the running scene and runs its Awake; null when Awake destroyed it.
    template <class T, class... Args> static T* Create(Args&&... args)
    {
        auto object = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = object.get();
        return Adopt(std::move(object)) ? raw : nullptr;
    }
    static SceneObject* Adopt(std::unique_ptr<SceneObject> object);

    // Destroys the object at once, or right after the Awake that asked for it. Unknown objects are ignored.
    static void Destroy(SceneObject* object);
    static void DontDestroyOnLoad(SceneObject* object);
    static bool IsAlive(const SceneObject* object);
    static bool IsPersistent(const SceneObject* object);

    // Live objects of type T, oldest first.
    template <class T> static std::vector<T*> FindAll()
    {
        std::vector<T*> found;
        for (SceneObject* object : Live())
            if (auto* typed = dynamic_cast<T*>(object))
                found.push_back(typed);
        return found;
    }
    static std::vector<SceneObject*> Live();

    // Destroys the running scene's objects, newest first; persistent objects stay.
    static void UnloadScene();
    // Destroys the persistent objects, newest first (after UnloadScene: app exit).
    static void DestroyPersistent();
    static int Count();
};

} // namespace Tindra::Common
