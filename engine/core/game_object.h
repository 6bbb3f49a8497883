#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"

namespace engine {

class Scene;

/// A node of the scene: name, tag, active flag, a Transform, a parent and children, and
/// components. Objects are made, owned and destroyed by their Scene (Scene::createObject,
/// instantiate, destroy) and referred to by Ref<GameObject>.
class GameObject {
  public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    /// Exact string, "Untagged" by default.
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }

    /// The object's own flag.
    bool activeSelf() const { return activeSelf_; }
    /// Active itself and every parent active.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Sets the own flag; components of every object whose activeInHierarchy changes get
    /// onEnable/onDisable, and deactivated objects' components lose their routines.
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return *scene_; }
    /// A Ref to this object.
    Ref<GameObject> ref() const { return Ref<GameObject>(table_, id_); }

    /// The parent, null for a root.
    Ref<GameObject> parent() const;
    /// The parent itself (null for a root), for walks up the hierarchy in hot paths; valid
    /// until the hierarchy changes, so never keep it.
    const GameObject* parentObject() const { return parent_; }
    /// Moves under `parent` (null: to the root) as its last child. keepWorld keeps the world
    /// placement (local values are recomputed), else the local values are kept. Making an
    /// object its own ancestor is refused (std::invalid_argument).
    void setParent(Ref<GameObject> parent, bool keepWorld = true);
    /// The children in order (a copy, so the walk survives changes made while walking).
    std::vector<Ref<GameObject>> children() const;
    std::size_t childCount() const { return children_.size(); }
    /// The i-th child, null when out of range.
    Ref<GameObject> child(std::size_t i) const;
    /// The i-th child itself (i below childCount), for walks down the hierarchy in hot paths;
    /// valid until the hierarchy changes, so never keep it.
    const GameObject& childObject(std::size_t i) const { return *children_[i]; }
    /// Index among the parent's children (0 for a root).
    std::size_t siblingIndex() const;
    /// Moves to position `i` among its siblings (clamped; roots keep their order).
    void setSiblingIndex(std::size_t i);
    /// A direct child by exact name, inactive ones included; "a/b" walks down a path.
    Ref<GameObject> findChild(std::string_view name) const;
    /// The first descendant by exact name, depth-first, inactive ones included.
    Ref<GameObject> findDescendant(std::string_view name) const;
    /// True if `ancestor` is this object or one of its ancestors.
    bool isChildOf(const GameObject& ancestor) const;

    /// Adds a component constructed from `args`; awake runs at once, then onEnable when the
    /// object is active.
    template <class T, class... Args>
    Ref<T> addComponent(Args&&... args);
    /// The first component of type T (subclasses count), null if none.
    template <class T>
    Ref<T> getComponent() const;
    /// Every component of type T on this object.
    template <class T>
    std::vector<Ref<T>> getComponents() const;
    /// The first T on this object or a descendant (depth-first); inactive objects are skipped
    /// unless includeInactive.
    template <class T>
    Ref<T> getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<Ref<T>> getComponentsInChildren(bool includeInactive = false) const;
    /// The first T on this object or an ancestor.
    template <class T>
    Ref<T> getComponentInParent() const;

    /// The components in the order added (for engine modules that dispatch callbacks).
    std::size_t componentCount() const { return components_.size(); }
    Component& componentAt(std::size_t i) const { return *components_[i]; }

    /// True once Scene::destroy was called on it or an ancestor (until the end of the frame).
    bool destroyRequested() const { return destroyRequested_; }
    /// Kept when the scene is cleared for a new scene (Scene::clearForLoad); roots only.
    bool persistent() const { return persistent_; }
    void setPersistent(bool p) { persistent_ = p; }

  private:
    friend class Scene;
    friend class Component;
    friend class Transform;
    GameObject(Scene& scene, std::string name);

    Component& attach(std::unique_ptr<Component> c);
    Component& attachDetached(std::unique_ptr<Component> c);
    static void wake(Component& c);
    void refreshActiveInHierarchy(bool parentActive);
    // Depth-first over this object and its descendants; stops when visit returns false.
    template <class T, class F>
    static bool walkComponents(const GameObject& o, bool includeInactive, F& visit);

    Scene* scene_;
    // Read by every walk up the hierarchy and every stage: kept together, in front of the
    // transform's local values.
    GameObject* parent_ = nullptr;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyRequested_ = false;
    bool persistent_ = false;
    bool dead_ = false;
    Transform transform_;
    const HandleTable* table_ = nullptr;
    HandleTable::Id id_{};
    std::string name_;
    std::string tag_ = "Untagged";
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T, class... Args>
Ref<T> GameObject::addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "addComponent needs a Component subclass");
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    raw->hooks_ = detail::hooksOf<T>();
    attach(std::move(owned));
    return raw->template selfRef<T>();
}

template <class T>
Ref<T> GameObject::getComponent() const {
    for (const auto& c : components_)
        if (detail::componentAs<T>(c.get()))
            return c->template selfRef<T>();
    return {};
}

template <class T>
std::vector<Ref<T>> GameObject::getComponents() const {
    std::vector<Ref<T>> out;
    for (const auto& c : components_)
        if (detail::componentAs<T>(c.get()))
            out.push_back(c->template selfRef<T>());
    return out;
}

template <class T, class F>
bool GameObject::walkComponents(const GameObject& o, bool includeInactive, F& visit) {
    if (!includeInactive && !o.activeInHierarchy_)
        return true;
    for (const auto& c : o.components_)
        if (detail::componentAs<T>(c.get()))
            if (!visit(c->template selfRef<T>()))
                return false;
    for (GameObject* ch : o.children_)
        if (!walkComponents<T>(*ch, includeInactive, visit))
            return false;
    return true;
}

template <class T>
Ref<T> GameObject::getComponentInChildren(bool includeInactive) const {
    Ref<T> found;
    auto visit = [&](Ref<T> r) {
        found = r;
        return false;
    };
    walkComponents<T>(*this, includeInactive, visit);
    return found;
}

template <class T>
std::vector<Ref<T>> GameObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<Ref<T>> out;
    auto visit = [&](Ref<T> r) {
        out.push_back(r);
        return true;
    };
    walkComponents<T>(*this, includeInactive, visit);
    return out;
}

template <class T>
Ref<T> GameObject::getComponentInParent() const {
    for (const GameObject* o = this; o != nullptr; o = o->parent_)
        if (Ref<T> r = o->getComponent<T>())
            return r;
    return {};
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_ != nullptr && !dead_ && owner_->activeInHierarchy_;
}

template <class T>
Ref<T> Component::getComponent() const {
    return owner_->getComponent<T>();
}

}  // namespace engine
