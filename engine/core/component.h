#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/ref.h"
#include "engine/routine/routine.h"
#include "engine/routine/routine_scheduler.h"

namespace engine {

class Component;

namespace detail {

/// `c` as a T, or null: dynamic_cast, but for a final component type (nothing derives from
/// it) a comparison of the exact type, which costs a fraction of a cast across the hierarchy.
template <class T, class C>
T* componentAs(C* c) {
    using Plain = std::remove_cv_t<T>;
    if constexpr (std::is_final_v<Plain> && std::is_base_of_v<Component, Plain>) {
        return typeid(*c) == typeid(Plain) ? static_cast<T*>(c) : nullptr;
    } else {
        return dynamic_cast<T*>(c);
    }
}

}  // namespace detail

class GameObject;
class Scene;
class Transform;
class Time;
struct Services;
class RefRemap;
// Defined by engine/physics; core passes them through without looking inside.
struct Collision;
class Collider;

namespace detail {

/// The per-frame and contact hooks of a component, as bits: the scene calls a frame hook,
/// and the physics world a contact callback, only on components whose type overrides it
/// (Component's own hooks do nothing).
enum HookBit : std::uint8_t {
    HOOK_FIXED_UPDATE = 1,
    HOOK_UPDATE = 2,
    HOOK_LATE_UPDATE = 4,
    HOOK_COLLISION = 8,  ///< onCollisionEnter, Stay or Exit
    HOOK_TRIGGER = 16,   ///< onTriggerEnter
};

}  // namespace detail

/// Behaviour attached to a GameObject. Subclass it and override the hooks you need (all
/// no-ops by default). Life cycle, driven by the Scene and the frame loop:
///   awake        at once when added (also on an inactive object, and for every clone);
///   onEnable     when added to an active object, and whenever it becomes active and enabled;
///   start        once, before its first fixedUpdate or update, when active and enabled;
///   fixedUpdate  every physics step; update / lateUpdate every frame (active and enabled);
///   onDisable    when it stops being active and enabled (also just before it is destroyed);
///   onDestroy    when the destroy takes effect (end of frame), or when the scene goes.
/// Collision callbacks are called by the physics module on active objects. A hook the type
/// leaves as Component's own no-op is never called at all (the stages walk only the
/// components that override it; see detail::hooksOf).
/// Routines started here belong to this component: they stop when its object is deactivated
/// or destroyed (disabling the component alone does not stop them).
class Component {
  public:
    Component() = default;
    /// Clone support: copies the enabled flag only; the copy belongs to no object yet.
    Component(const Component& other) : hooks_(other.hooks_), enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    /// The owning object (valid from the moment the component is added).
    Ref<GameObject> gameObject() const;
    /// The owning object itself; the component never outlives it.
    GameObject& object() const { return *owner_; }
    Transform& transform() const;
    Scene& scene() const;
    Services& services() const;
    /// The scene's clocks (also where the game sets the time scale).
    Time& time() const;

    bool enabled() const { return enabled_; }
    /// Enabling/disabling calls onEnable/onDisable when the object is active.
    void setEnabled(bool enabled);
    /// Enabled, on an object active in the hierarchy, and not destroyed yet.
    inline bool isActiveAndEnabled() const;
    /// The first component of type T on the same object (may be this one).
    template <class T>
    Ref<T> getComponent() const;
    /// A Ref to this component as T (null if this is not a T).
    template <class T = Component>
    Ref<T> selfRef() const {
        return detail::componentAs<const T>(this) ? Ref<T>(table_, id_) : Ref<T>();
    }

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onCollisionStay(const Collision&) {}
    virtual void onCollisionExit(const Collision&) {}
    virtual void onTriggerEnter(Collider&) {}
    /// Whether the type overrides onCollisionEnter, Stay or Exit (resp. onTriggerEnter): the
    /// physics world passes contacts only to those (the others' callbacks do nothing).
    bool receivesCollisions() const { return (hooks_ & detail::HOOK_COLLISION) != 0; }
    bool receivesTriggers() const { return (hooks_ & detail::HOOK_TRIGGER) != 0; }

    /// A detached copy of this component with every field copied (for Scene::instantiate).
    /// Derive from Cloneable<YourType> to get it from the copy constructor; the default throws
    /// std::logic_error naming the type.
    virtual std::unique_ptr<Component> clone() const;
    /// After a hierarchy is copied: point Refs that target the template hierarchy at the copy
    /// (`remap(field)`). Refs outside the copied hierarchy stay as they were.
    virtual void remapRefs(const RefRemap&) {}

    /// Starts `r` owned by this component and runs its first step at once. On an inactive
    /// object nothing runs and a null handle is returned.
    RoutineHandle startRoutine(Routine r);
    /// The same, under a name that stopRoutine(name) can stop.
    RoutineHandle startRoutine(std::string name, Routine r);
    /// Stops every routine this component started under `name`.
    void stopRoutine(std::string_view name);
    void stopRoutine(RoutineHandle h);
    /// Stops every routine this component started.
    void stopAllRoutines();
    /// Routines of this component still running.
    std::size_t routineCount() const;

    /// True once Scene::destroy was called for it or its object (until the end of the frame).
    bool destroyRequested() const { return destroyRequested_; }

  private:
    friend class GameObject;
    friend class Scene;

    GameObject* owner_ = nullptr;
    const HandleTable* table_ = nullptr;
    HandleTable::Id id_{};
    std::vector<RoutineHandle> routines_;
    std::uint8_t hooks_ = 0xff;  // hooks the type overrides (detail::hooksOf)
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // onEnable delivered and not yet matched by onDisable
    bool destroyRequested_ = false;
    bool dead_ = false;  // torn down, about to be freed
};

namespace detail {

// Each: `&T::hook` plainly names Component's own no-op. An override, a hiding overload, an
// inaccessible or an ambiguous name do not, so a hook is never skipped by mistake.
using UpdateHookFn = void (Component::*)();
using ContactHookFn = void (Component::*)(const Collision&);
template <class T>
concept KeepsFixedUpdate = requires {
    { &T::fixedUpdate } -> std::same_as<UpdateHookFn>;
};
template <class T>
concept KeepsUpdate = requires {
    { &T::update } -> std::same_as<UpdateHookFn>;
};
template <class T>
concept KeepsLateUpdate = requires {
    { &T::lateUpdate } -> std::same_as<UpdateHookFn>;
};
template <class T>
concept KeepsCollisionHooks = requires {
    { &T::onCollisionEnter } -> std::same_as<ContactHookFn>;
    { &T::onCollisionStay } -> std::same_as<ContactHookFn>;
    { &T::onCollisionExit } -> std::same_as<ContactHookFn>;
};
template <class T>
concept KeepsTriggerHook = requires {
    { &T::onTriggerEnter } -> std::same_as<void (Component::*)(Collider&)>;
};

/// The hooks type T overrides (HookBit bits).
template <class T>
constexpr std::uint8_t hooksOf() {
    std::uint8_t hooks = 0;
    if constexpr (!KeepsFixedUpdate<T>)
        hooks |= HOOK_FIXED_UPDATE;
    if constexpr (!KeepsUpdate<T>)
        hooks |= HOOK_UPDATE;
    if constexpr (!KeepsLateUpdate<T>)
        hooks |= HOOK_LATE_UPDATE;
    if constexpr (!KeepsCollisionHooks<T>)
        hooks |= HOOK_COLLISION;
    if constexpr (!KeepsTriggerHook<T>)
        hooks |= HOOK_TRIGGER;
    return hooks;
}

}  // namespace detail

/// Gives `Derived` a clone() that copy-constructs it: `class Foo : public Cloneable<Foo>`.
/// For a subclass of another component: `Cloneable<Foo, BaseComponent>`.
template <class Derived, class Base = Component>
class Cloneable : public Base {
  public:
    using Base::Base;
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

/// Maps handles into a copied hierarchy to the matching handles of the copy.
class RefRemap {
  public:
    /// `r` pointed at its copy when it targets the copied hierarchy, else unchanged.
    template <class T>
    Ref<T> operator()(const Ref<T>& r) const {
        HandleTable::Id to;
        if (lookup(r.table(), r.id(), to))
            return Ref<T>(r.table(), to);
        return r;
    }
    /// In place: `remap(field);`.
    template <class T>
    void remap(Ref<T>& r) const {
        r = (*this)(r);
    }
    void add(HandleTable::Id from, HandleTable::Id to);
    std::size_t size() const { return pairs_.size(); }

  private:
    bool lookup(const HandleTable* table, HandleTable::Id from, HandleTable::Id& to) const;
    const HandleTable* table_ = nullptr;
    std::vector<std::pair<HandleTable::Id, HandleTable::Id>> pairs_;  // sorted by `from`

    friend class Scene;
    void setTable(const HandleTable* t) { table_ = t; }
    void sort();
};

}  // namespace engine

// Component::getComponent and the templates above need GameObject complete.
#include "engine/core/game_object.h"
