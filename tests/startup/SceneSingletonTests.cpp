// The scene singleton's creation rules and the service registry, on objects of their own.
#include "app/startup/SceneSingleton.h"
#include "app/startup/ServiceManager.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Tindra::Common {
namespace {

// The non-persistent kind: creating one does not make it the instance, and unloading the scene
// destroys it.
class Waiter final : public SceneSingleton<Waiter>
{
  public:
    Waiter() : SceneSingleton(false) {}
};

// The persistent kind: it is the instance from its creation on and outlives the scene, until
// DestroyPersistent.
class Keeper final : public SceneSingleton<Keeper>
{
  public:
    Keeper() : SceneSingleton(true) {}
};

// Has no default constructor, so Instance depends on a template registered under TemplateName to
// make one.
class Templated final : public SceneSingleton<Templated>
{
  public:
    static constexpr const char* TemplateName = "TemplatedTemplate";
    explicit Templated(int value) : SceneSingleton(false), value(value) {}
    int value;
};

class SceneSingletonTest : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        // Scene objects, persistent objects and templates are shared by the whole process. An
        // instance left over here would make the next test's Create return null.
        SceneObjects::UnloadScene();
        SceneObjects::DestroyPersistent();
        SceneTemplates::Unregister(Templated::TemplateName);
    }
};

TEST_F(SceneSingletonTest, FirstInstanceCallKeepsTheOldestObjectAndDestroysTheOthers)
{
    Waiter* first = SceneObjects::Create<Waiter>();
    Waiter* second = SceneObjects::Create<Waiter>();
    ASSERT_TRUE(first && second) << "a non-persistent object waits for the first Instance call";
    // Switched off beforehand so that the check below can show that Instance activates the object
    // it picks.
    first->SetActive(false);
    EXPECT_FALSE(Waiter::Instantiated());

    EXPECT_EQ(&Waiter::Instance(), first);
    EXPECT_TRUE(first->IsActive());
    EXPECT_TRUE(Waiter::Instantiated());
    // The second object is destroyed by now, so its pointer may be passed to IsAlive but not
    // dereferenced.
    EXPECT_FALSE(SceneObjects::IsAlive(second));
    EXPECT_EQ(SceneObjects::Create<Waiter>(), nullptr) << "with an instance set, a new object is destroyed at once";
}

TEST_F(SceneSingletonTest, PersistentInstanceSurvivesSceneLoadsAndClearsInstantiatedWhenDestroyed)
{
    Keeper* keeper = SceneObjects::Create<Keeper>();
    ASSERT_EQ(Keeper::Existing(), keeper) << "a persistent object becomes the instance when created";
    Waiter* waiter = SceneObjects::Create<Waiter>();
    ASSERT_EQ(&Waiter::Instance(), waiter);

    SceneObjects::UnloadScene();
    EXPECT_TRUE(SceneObjects::IsAlive(keeper));
    // Existing only looks: with no instance it answers null and neither creates an object nor
    // throws.
    EXPECT_EQ(Waiter::Existing(), nullptr);
    EXPECT_FALSE(Waiter::Instantiated());
    // The keeper is still the instance after the unload, so a second one is turned away.
    EXPECT_EQ(SceneObjects::Create<Keeper>(), nullptr);
    EXPECT_EQ(&Keeper::Instance(), keeper);

    SceneObjects::DestroyPersistent();
    EXPECT_FALSE(Keeper::Instantiated());
    EXPECT_EQ(Keeper::Existing(), nullptr);
}

TEST_F(SceneSingletonTest, InstanceIsMadeFromItsNamedTemplateOrFailsNamingIt)
{
    try {
        (void)Templated::Instance();
        FAIL() << "no template is registered";
    } catch (const std::logic_error& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("TemplatedTemplate"), std::string::npos) << message;
        EXPECT_NE(message.find("Templated"), std::string::npos) << message;
    }
    // The failed call must leave no instance behind, or the call after the registration could not
    // make one.
    EXPECT_FALSE(Templated::Instantiated());

    // The value 42 appears only in this factory, which proves that the object came from the
    // template.
    SceneTemplates::Register(Templated::TemplateName, [] { return std::make_unique<Templated>(42); });
    Templated& made = Templated::Instance();
    EXPECT_EQ(made.value, 42);
    EXPECT_EQ(made.Name(), "TemplatedTemplate");
    EXPECT_TRUE(SceneObjects::IsAlive(&made));
    EXPECT_EQ(&Templated::Instance(), &made);
}

TEST_F(SceneSingletonTest, ResolveAnswersTheLatestRegistration)
{
    ServiceManager* services = SceneObjects::Create<ServiceManager>(ServiceManager::Design{});
    ASSERT_NE(services, nullptr);
    // The factories below hand out pointers to these locals, so the services may be resolved only
    // within this test body.
    int first = 1, second = 2;
    services->Register<int>(std::function<int*()>([&first] { return &first; }));
    services->Register<int>(std::function<int*()>([&second] { return &second; }));
    // Here an object is registered instead of a factory, and its ownership passes to the service
    // manager.
    services->Register<float>(std::make_unique<float>(0.5f));

    EXPECT_EQ(&services->Resolve<int>(), &second);
    EXPECT_EQ(services->Resolve<float>(), 0.5f);
    // For a type nobody registered, TryResolve answers null.
    EXPECT_EQ(services->TryResolve<double>(), nullptr);
    EXPECT_EQ(services->RegistrationOrder(), (std::vector<std::string>{"int", "float"}))
        << "a type registered again keeps its place";
}

} // namespace
} // namespace Tindra::Common
