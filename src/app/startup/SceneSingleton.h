#pragma once
// The base of the long-lived managers that are reached through a static Instance (the service manager, and
// any other scene singleton): one instance per type T, found among the live objects or made on first use,
// optionally surviving scene loads. Main thread only.
//
//   class ServiceManager final : public SceneSingleton<ServiceManager> { ... };
//   ServiceManager::Instance().Init();
//
// A type may name the template it is made from when none exists (`static constexpr const char*
// TemplateName = "..."`), registered with SceneTemplates by the composition; without a name it is made
// empty (default constructor).
#include "app/startup/SceneObjects.h"
#include "app/startup/TypeName.h"

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace Tindra::Common {

// The app's built-in templates: factories by name.
class SceneTemplates
{
  public:
    using Factory = std::function<std::unique_ptr<SceneObject>()>;
    static void Register(const std::string& name, Factory factory) { Map()[name] = std::move(factory); }
    static void Unregister(const std::string& name) { Map().erase(name); }
    static std::unique_ptr<SceneObject> Instantiate(const std::string& name)
    {
        auto it = Map().find(name);
        return it == Map().end() || !it->second ? nullptr : it->second();
    }

  private:
    static std::map<std::string, Factory>& Map()
    {
        static std::map<std::string, Factory> map;
        return map;
    }
};

template <class T> class SceneSingleton : public SceneObject
{
  public:
    // The instance; made on first use when none is set (see the class comment). Fails with a
    // std::logic_error naming the template and the type when the named template is not registered.
    static T& Instance()
    {
        if (!_instance)
            Lookup();
        return *_instance;
    }
    // The instance if one is set, without making one.
    static T* Existing() { return _instance; }
    // True from the creation of the instance until it is destroyed.
    static bool Instantiated() { return _instantiated; }

    bool Persistent() const { return _persistent; }

  protected:
    explicit SceneSingleton(bool persistent) : _persistent(persistent) {}
    ~SceneSingleton() override
    {
        // Compared through the base: the T part of this object is already gone.
        if (_instanceBase == this) {
            _instance = nullptr;
            _instanceBase = nullptr;
            _instantiated = false;
        }
    }

    // Creation: a second object of T is destroyed (the first stays the instance); a persistent one becomes
    // the instance at once and survives scene loads; a non-persistent one waits for the first Instance().
    void Awake() override
    {
        T* self = static_cast<T*>(this);
        if (_instance) {
            if (_instance != self)
                SceneObjects::Destroy(this);
            else if (_persistent)
                SceneObjects::DontDestroyOnLoad(this);
            return;
        }
        if (_persistent) {
            Lookup();
            if (_instance == self)
                SceneObjects::DontDestroyOnLoad(this);
        }
    }

  private:
    static void Lookup()
    {
        std::vector<T*> live = SceneObjects::FindAll<T>();
        if (!live.empty()) {
            for (size_t i = 1; i < live.size(); ++i)
                SceneObjects::Destroy(live[i]);
            live[0]->SetActive(true);
            _instance = live[0];
            _instanceBase = live[0];
            _instantiated = true;
            return;
        }
        const std::string typeName(TypeName<T>());
        std::string templateName;
        if constexpr (requires { T::TemplateName; })
            templateName = T::TemplateName ? T::TemplateName : "";
        std::unique_ptr<SceneObject> made;
        if (!templateName.empty()) {
            made = SceneTemplates::Instantiate(templateName);
            if (!made || !dynamic_cast<T*>(made.get()))
                throw std::logic_error("SceneSingleton: template \"" + templateName + "\" of " + typeName +
                                       " not found among the built-in templates");
        } else if constexpr (std::is_default_constructible_v<T>) {
            made = std::make_unique<T>();
        } else {
            throw std::logic_error("SceneSingleton: " + typeName + " names no template and cannot be made empty");
        }
        made->SetName(templateName.empty() ? typeName : templateName);
        // Set before it joins the scene, so that its Awake sees itself as the instance.
        _instance = dynamic_cast<T*>(made.get());
        _instanceBase = _instance;
        _instantiated = true;
        SceneObjects::Adopt(std::move(made));
    }

    static inline T* _instance = nullptr;
    static inline SceneSingleton* _instanceBase = nullptr;
    static inline bool _instantiated = false;
    bool _persistent;
};

} // namespace Tindra::Common
