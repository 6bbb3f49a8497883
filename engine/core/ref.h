#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>

#include "engine/core/handle_table.h"

namespace engine {

class GameObject;
class Component;
class RefRemap;

/// A generational handle to a GameObject or to a Component (of any subclass) of a Scene;
/// default-constructed = null. It resolves through the scene's handle table, so a handle to a
/// destroyed object or component resolves to nothing: `if (!racer) co_return;`. Copy freely.
/// Lifetime: the Scene must outlive every Ref into it (the scene lives for the whole run).
/// Resolving is safe on any thread only while nothing is created or destroyed.
template <class T>
class Ref {
  public:
    Ref() = default;
    /// Upcast: a Ref<Derived> is a Ref<Base>.
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : table_(other.table_), id_(other.id_) {}

    /// The object, or nullptr once it is destroyed (or for a null handle).
    T* get() const { return cast(table_ ? table_->get(id_) : nullptr); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    /// Same handle (two stale handles to one old object stay equal).
    template <class U>
    bool operator==(const Ref<U>& o) const {
        return table_ == o.table_ && id_.index == o.id_.index && id_.generation == o.id_.generation;
    }
    /// True for a handle that was never set; a stale handle is not null but resolves to nothing.
    bool isNull() const { return id_.generation == 0; }
    HandleTable::Id id() const { return id_; }
    const HandleTable* table() const { return table_; }

    /// Made by the scene, GameObject and Component; not for user code.
    Ref(const HandleTable* table, HandleTable::Id id) : table_(table), id_(id) {}

  private:
    template <class U>
    friend class Ref;

    static T* cast(void* p) {
        if constexpr (std::is_same_v<std::remove_cv_t<T>, GameObject>) {
            return static_cast<T*>(p);
        } else {
            // Component slots hold a Component*; a Ref<T> is only ever made from a T.
            return static_cast<T*>(static_cast<Component*>(p));
        }
    }

    const HandleTable* table_ = nullptr;
    HandleTable::Id id_{};
};

/// A Ref to the same component as `r` if that component is a T, else null.
template <class T, class U>
Ref<T> refCast(const Ref<U>& r) {
    if (U* p = r.get(); p != nullptr && dynamic_cast<T*>(p) != nullptr)
        return Ref<T>(r.table(), r.id());
    return {};
}

}  // namespace engine

template <class T>
struct std::hash<engine::Ref<T>> {
    std::size_t operator()(const engine::Ref<T>& r) const noexcept {
        return std::hash<std::uint64_t>{}((std::uint64_t{r.id().index} << 32) | r.id().generation) ^
               std::hash<const void*>{}(r.table());
    }
};
