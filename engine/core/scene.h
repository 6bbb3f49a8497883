#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle_table.h"
#include "engine/core/ref.h"
#include "engine/time/frame_loop.h"

namespace engine {

class Time;
class RoutineScheduler;
struct Services;

/// Owns every GameObject (and through them every Component) and the handle table their Refs
/// resolve through. Updates run in creation order of the components. The Scene must outlive
/// every Ref into it and every service using it; destroying the Scene gives every remaining
/// component onDisable (if enabled and active) and onDestroy, then frees everything.
class Scene : public FrameStages {
  public:
    Scene(Time& time, RoutineScheduler& routines, Services& services);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene() override;

    /// A new active object named `name`, the last child of `parent` (null: a root).
    Ref<GameObject> createObject(std::string name, Ref<GameObject> parent = {});
    /// A deep copy of `templ` and its descendants, as the last child of `parent`: same names
    /// (no suffix is added),
    /// tags, active flags, local placements, and a clone() of every component; Refs inside
    /// the copied hierarchy are remapped into the copy (Component::remapRefs). Every cloned
    /// component then gets awake, and onEnable where active. Throws std::invalid_argument for a
    /// null template, std::logic_error for a component without clone().
    Ref<GameObject> instantiate(Ref<GameObject> templ, Ref<GameObject> parent = {});
    /// Destroys the object and its descendants at the end of the frame; until then it is still
    /// found, still a child of its parent and still walked. Null/stale: no-op.
    void destroy(Ref<GameObject> object);
    /// Destroys one component at the end of the frame.
    void destroy(Ref<Component> component);
    /// Destroys every root object that is not persistent (a new scene is loaded).
    void clearForLoad();

    /// The first active object with this exact name (creation order).
    Ref<GameObject> find(std::string_view name) const;
    /// The first active object with this exact tag.
    Ref<GameObject> findWithTag(std::string_view tag) const;
    /// Every active object with this exact tag, in creation order.
    std::vector<Ref<GameObject>> findAllWithTag(std::string_view tag) const;
    /// The first T on an active object (enabled or not).
    template <class T>
    Ref<T> findComponent() const;
    /// Every T on active objects (or on every object, with includeInactive).
    template <class T>
    std::vector<Ref<T>> findComponents(bool includeInactive = false) const;
    /// Root objects in creation order.
    std::vector<Ref<GameObject>> roots() const;
    /// Objects alive (destroy requests not yet taken effect included).
    std::size_t objectCount() const { return objects_.size(); }
    /// Changes whenever a component is added or torn down: a cached findComponents() result
    /// is still complete while this stays the same (stale Refs in it resolve to null).
    std::uint64_t componentSetVersion() const { return componentSetVersion_; }
    /// Changes whenever an object gets or leaves a parent, moves among its siblings or goes:
    /// a cached walk of the hierarchy still has every object in place while this and
    /// componentSetVersion stay the same (active and enabled flags may have changed).
    std::uint64_t hierarchyVersion() const { return hierarchyVersion_; }

    Time& time() const { return *time_; }
    RoutineScheduler& routines() const { return *routines_; }
    Services& services() const { return *services_; }
    const HandleTable& handles() const { return handles_; }

    void runFixedUpdate() override;
    void runUpdate() override;
    void runLateUpdate() override;
    void flushDestroyed() override;

  private:
    friend class GameObject;
    friend class Component;

    GameObject* newObject(std::string name, GameObject* parent);
    void registerComponent(Component& c);
    /// Something may have become active and enabled: the next pending-start pass looks again.
    void noteActivation() { startsMayRun_ = true; }
    void runPendingStarts();
    GameObject* copyTree(const GameObject& src, GameObject* parent, RefRemap& remap,
                         std::vector<std::unique_ptr<Component>>& clones, std::size_t& next,
                         std::vector<Component*>& cloned);
    void markDestroyed(GameObject& o);
    void tearDown(GameObject& o);
    void tearDown(Component& c);
    template <class F>
    void forEachLive(const std::vector<Component*>& list, F&& f);

    Time* time_;
    RoutineScheduler* routines_;
    Services* services_;
    HandleTable handles_;
    std::vector<std::unique_ptr<GameObject>> objects_;  // creation order
    std::vector<Component*> components_;                // creation order
    // The components whose type overrides each stage's hook, in creation order: the stages
    // walk these, not every component (most have no per-frame work).
    std::vector<Component*> fixedUpdaters_;
    std::vector<Component*> updaters_;
    std::vector<Component*> lateUpdaters_;
    std::vector<Component*> pendingStart_;
    // Pending components wait on inactive objects; they are looked at again only after
    // something was added, enabled or activated.
    bool startsMayRun_ = false;
    std::uint64_t componentSetVersion_ = 0;
    std::uint64_t hierarchyVersion_ = 0;
    std::vector<GameObject*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
};

template <class T>
Ref<T> Scene::findComponent() const {
    for (Component* c : components_)
        if (c->owner_->activeInHierarchy() && detail::componentAs<T>(c))
            return c->template selfRef<T>();
    return {};
}

template <class T>
std::vector<Ref<T>> Scene::findComponents(bool includeInactive) const {
    std::vector<Ref<T>> out;
    for (Component* c : components_)
        if ((includeInactive || c->owner_->activeInHierarchy()) && detail::componentAs<T>(c))
            out.push_back(c->template selfRef<T>());
    return out;
}

}  // namespace engine
