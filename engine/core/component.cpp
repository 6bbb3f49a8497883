/*
 * Carries out the parts of a component's life that need its owner or the scene: pairing onEnable
 * with onDisable, and starting, stopping and counting its routines. The routines run in the
 * scene's RoutineScheduler; a component keeps just their handles in routines_, which may include
 * finished ones. The rest is the handle map for copied hierarchies: pairs are added, sorted, then
 * found by binary search.
 */
#include "engine/core/component.h"

#include <cxxabi.h>
#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <typeinfo>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace engine {

namespace {

// The demangler allocates its result with malloc, hence the copy into a string before free. When
// it fails, the mangled name is returned.
std::string typeName(const std::type_info& t) {
    int status = 0;
    char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && d != nullptr ? d : t.name();
    std::free(d);
    return out;
}

}  // namespace

Component::~Component() = default;

Ref<GameObject> Component::gameObject() const {
    return owner_ != nullptr ? owner_->ref() : Ref<GameObject>();
}

// This and the three accessors below dereference owner_ unchecked, so they need an attached
// component; a constructor or a fresh clone has no owner yet.
Transform& Component::transform() const {
    return owner_->transform();
}

Scene& Component::scene() const {
    return owner_->scene();
}

Services& Component::services() const {
    return owner_->scene().services();
}

Time& Component::time() const {
    return owner_->scene().time();
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    if (enabled && owner_ != nullptr)
        owner_->scene().noteActivation();
    if (owner_ == nullptr || !awoken_ || dead_)
        return;
    if (enabled && owner_->activeInHierarchy() && !enabledCalled_) {
        // Set before the hook runs, so an onEnable that calls setEnabled(false) finds it true and
        // gets its matching onDisable, nested inside this call.
        enabledCalled_ = true;
        onEnable();
    } else if (!enabled && enabledCalled_) {
        enabledCalled_ = false;
        onDisable();
    }
}

std::unique_ptr<Component> Component::clone() const {
    throw std::logic_error(typeName(typeid(*this)) +
                           " cannot be copied from a template: derive it from engine::Cloneable "
                           "or override clone()");
}

RoutineHandle Component::startRoutine(Routine r) {
    return startRoutine(std::string(), std::move(r));
}

RoutineHandle Component::startRoutine(std::string name, Routine r) {
    // An inactive (or torn-down) object runs no routines.
    if (owner_ == nullptr || dead_ || !owner_->activeInHierarchy())
        return {};
    RoutineScheduler& sched = owner_->scene().routines();
    // Drops finished handles when the count is a multiple of 8, so short routines do not pile up
    // and other starts skip the scan. With 8 entries of which 5 have ended, 3 remain and the new
    // one makes 4.
    if (routines_.size() >= 8 && routines_.size() % 8 == 0)
        std::erase_if(routines_, [&sched](RoutineHandle h) { return !sched.running(h); });
    // Recorded before the first step runs, so a first step that deactivates the object stops it.
    const RoutineHandle h = sched.add(std::move(r), std::move(name));
    if (!h)
        return {};
    routines_.push_back(h);
    return sched.runFirstStep(h) ? h : RoutineHandle{};
}

void Component::stopRoutine(std::string_view name) {
    if (owner_ == nullptr)
        return;
    RoutineScheduler& sched = owner_->scene().routines();
    // A copy: stopping destroys frames whose destructors may start routines here.
    const std::vector<RoutineHandle> handles = routines_;
    for (RoutineHandle h : handles)
        if (sched.running(h) && sched.name(h) == name)
            sched.stop(h);
}

void Component::stopRoutine(RoutineHandle h) {
    if (owner_ == nullptr)
        return;
    if (std::find(routines_.begin(), routines_.end(), h) != routines_.end())
        owner_->scene().routines().stop(h);
}

void Component::stopAllRoutines() {
    if (owner_ == nullptr)
        return;
    RoutineScheduler& sched = owner_->scene().routines();
    std::vector<RoutineHandle> handles;
    // Emptied first, so routines started while these are being stopped land in a fresh list that
    // this loop does not touch.
    handles.swap(routines_);
    for (RoutineHandle h : handles)
        sched.stop(h);
}

std::size_t Component::routineCount() const {
    if (owner_ == nullptr)
        return 0;
    const RoutineScheduler& sched = owner_->scene().routines();
    return static_cast<std::size_t>(
        std::count_if(routines_.begin(), routines_.end(),
                      [&sched](RoutineHandle h) { return sched.running(h); }));
}

void RefRemap::add(HandleTable::Id from, HandleTable::Id to) {
    pairs_.push_back({from, to});
}

namespace {

bool idLess(const HandleTable::Id& a, const HandleTable::Id& b) {
    return a.index != b.index ? a.index < b.index : a.generation < b.generation;
}

}  // namespace

void RefRemap::sort() {
    std::sort(pairs_.begin(), pairs_.end(),
              [](const auto& a, const auto& b) { return idLess(a.first, b.first); });
}

// Needs sort() to have run after the last add(), as lower_bound relies on idLess order. Both id
// parts must match: a pair stored for index 3, generation 1 does not serve index 3, generation 2.
bool RefRemap::lookup(const HandleTable* table, HandleTable::Id from, HandleTable::Id& to) const {
    if (table == nullptr || table != table_)
        return false;
    auto it = std::lower_bound(
        pairs_.begin(), pairs_.end(), from,
        [](const auto& p, const HandleTable::Id& id) { return idLess(p.first, id); });
    if (it == pairs_.end() || it->first.index != from.index ||
        it->first.generation != from.generation)
        return false;
    to = it->second;
    return true;
}

}  // namespace engine
