#pragma once
// Loading the next scene in the background with its activation held back, as the splash screen asks for
// it. Implemented by the app's composition.
namespace Tindra::UI {

class ISceneLoader
{
  public:
    virtual ~ISceneLoader() = default;
    virtual void LoadSceneAsync(int buildIndex) = 0;
    // 0 before loading; 0.9 once loaded and waiting for activation; 1 once active.
    virtual float LoadProgress() const = 0;
    // The loaded scene replaces the running one at the end of this frame's routines.
    virtual void AllowSceneActivation() = 0;
};

} // namespace Tindra::UI
