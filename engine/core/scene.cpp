/*
 * Carries a scene's objects and components from creation, through start and the update stages, to
 * a deferred destruction. Registered components wait in pendingStart_ until a fixed or normal
 * update finds them active and enabled, and the stage walks skip a component whose start has not
 * been called. Destroy requests only set flags and fill queues; flushDestroyed later runs the
 * teardown hooks, invalidates handles, purges the raw pointer lists and then frees. Those lists
 * point into what objects_ owns, so freeing live objects is left to flushDestroyed and the
 * destructor.
 */
#include "engine/core/scene.h"

#include <algorithm>
#include <stdexcept>
#include <typeinfo>

#include "engine/core/services.h"
#include "engine/routine/routine_scheduler.h"
#include "engine/time/time.h"

namespace engine {

Scene::Scene(Time& time, RoutineScheduler& routines, Services& services)
    : time_(&time), routines_(&routines), services_(&services) {}

// The teardown loop rereads the size each turn, so a component registered by a hook is torn down
// as well.
Scene::~Scene() {
    // Every hook runs while everything still exists; then handles go null before any
    // destructor runs, so destructors that look at Refs see nothing rather than freed memory.
    for (std::size_t i = 0; i < components_.size(); ++i)
        tearDown(*components_[i]);
    for (auto& o : objects_) {
        o->dead_ = true;
        handles_.remove(o->id_);
        for (auto& c : o->components_) {
            c->dead_ = true;
            handles_.remove(c->id_);
        }
    }
    components_.clear();
    fixedUpdaters_.clear();
    updaters_.clear();
    lateUpdaters_.clear();
    pendingStart_.clear();
    objects_.clear();
}

GameObject* Scene::newObject(std::string name, GameObject* parent) {
    std::unique_ptr<GameObject> owned(new GameObject(*this, std::move(name)));
    GameObject* o = owned.get();
    o->table_ = &handles_;
    o->id_ = handles_.add(o);
    objects_.push_back(std::move(owned));
    ++hierarchyVersion_;
    if (parent != nullptr) {
        o->parent_ = parent;
        parent->children_.push_back(o);
        // The object's effective state starts as its parent's; copyTree overwrites it once the
        // template's own flag is known.
        o->activeInHierarchy_ = parent->activeInHierarchy_;
    }
    return o;
}

Ref<GameObject> Scene::createObject(std::string name, Ref<GameObject> parent) {
    GameObject* p = parent.get();
    // A null handle asks for a root, while a stale one is an error: the object would otherwise
    // silently become a root.
    if (p == nullptr && !parent.isNull())
        throw std::invalid_argument("createObject: the parent of \"" + name +
                                    "\" no longer exists");
    return newObject(std::move(name), p)->ref();
}

void Scene::registerComponent(Component& c) {
    components_.push_back(&c);
    if (c.hooks_ & detail::HOOK_FIXED_UPDATE)
        fixedUpdaters_.push_back(&c);
    if (c.hooks_ & detail::HOOK_UPDATE)
        updaters_.push_back(&c);
    if (c.hooks_ & detail::HOOK_LATE_UPDATE)
        lateUpdaters_.push_back(&c);
    // Every component waits here, even one without an update hook, because start is due to it too.
    pendingStart_.push_back(&c);
    startsMayRun_ = true;
    ++componentSetVersion_;
}

namespace {

// Clones every component of the subtree before any object is made, so a component that
// cannot be cloned leaves the scene untouched.
void cloneComponents(const GameObject& o, std::vector<std::unique_ptr<Component>>& out) {
    for (std::size_t i = 0; i < o.componentCount(); ++i) {
        const Component& src = o.componentAt(i);
        std::unique_ptr<Component> copy = src.clone();
        // The type check catches a subclass that merely inherits clone() from its base and would
        // come back as a base object.
        if (!copy || typeid(*copy) != typeid(src))
            throw std::logic_error(std::string("instantiate: clone() of a component on \"") +
                                   o.name() + "\" did not return a copy of its own type");
        out.push_back(std::move(copy));
    }
    for (const Ref<GameObject>& c : o.children())
        cloneComponents(*c, out);
}

}  // namespace

GameObject* Scene::copyTree(const GameObject& src, GameObject* parent, RefRemap& remap,
                            std::vector<std::unique_ptr<Component>>& clones, std::size_t& next,
                            std::vector<Component*>& cloned) {
    const std::vector<GameObject*> kids = src.children_;  // before the copy may join them
    GameObject* o = newObject(src.name_, parent);
    o->tag_ = src.tag_;
    o->activeSelf_ = src.activeSelf_;
    o->activeInHierarchy_ = src.activeSelf_ && (parent == nullptr || parent->activeInHierarchy_);
    o->transform_.copyLocal(src.transform_);
    remap.add(src.id_, o->id_);
    for (const auto& c : src.components_) {
        // cloneComponents filled the list in this same walk, own components first and then the
        // children, so next pairs each clone with its source: an object with two components takes
        // entries 0 and 1, and its child's single component takes entry 2.
        Component& copy = o->attachDetached(std::move(clones[next++]));
        remap.add(c->id_, copy.id_);
        cloned.push_back(&copy);
    }
    for (const GameObject* k : kids)
        copyTree(*k, o, remap, clones, next, cloned);
    return o;
}

Ref<GameObject> Scene::instantiate(Ref<GameObject> templ, Ref<GameObject> parent) {
    const GameObject* src = templ.get();
    if (src == nullptr)
        throw std::invalid_argument("instantiate: the template no longer exists");
    GameObject* p = parent.get();
    if (p == nullptr && !parent.isNull())
        throw std::invalid_argument("instantiate: the parent for a copy of \"" + src->name_ +
                                    "\" no longer exists");

    std::vector<std::unique_ptr<Component>> clones;
    cloneComponents(*src, clones);

    RefRemap remap;
    remap.setTable(&handles_);
    std::vector<Component*> cloned;
    std::size_t next = 0;
    GameObject* root = copyTree(*src, p, remap, clones, next, cloned);
    remap.sort();
    // Runs only after the whole tree is copied, since a component may refer to an object or
    // component copied later than itself.
    for (Component* c : cloned)
        c->remapRefs(remap);
    // Every copy is wired before any of them wakes: awake may look at its neighbours.
    for (Component* c : cloned) {
        if (c->awoken_ || c->dead_)
            continue;
        // Set before the hook, so code reached from awake already sees the component as awoken.
        c->awoken_ = true;
        c->awake();
    }
    // A separate pass, so each onEnable comes after the awake loop is done. The flags are read
    // now: a copy that an awake disabled or deactivated gets no onEnable here.
    for (Component* c : cloned) {
        if (!c->dead_ && c->enabled_ && !c->enabledCalled_ && c->owner_->activeInHierarchy_) {
            c->enabledCalled_ = true;
            c->onEnable();
        }
    }
    return root->ref();
}

// Flags the descendants too, so a later destroy() of one of them is dropped; the teardown of the
// queued ancestor reaches it.
void Scene::markDestroyed(GameObject& o) {
    o.destroyRequested_ = true;
    for (GameObject* c : o.children_)
        markDestroyed(*c);
}

void Scene::destroy(Ref<GameObject> object) {
    GameObject* o = object.get();
    if (o == nullptr || o->destroyRequested_)
        return;
    markDestroyed(*o);
    destroyQueue_.push_back(o);
}

void Scene::destroy(Ref<Component> component) {
    Component* c = component.get();
    if (c == nullptr || c->destroyRequested_)
        return;
    c->destroyRequested_ = true;
    componentDestroyQueue_.push_back(c);
}

// Only queues the roots. Old objects stay in objects_ until flushDestroyed, so anything created
// before then exists beside them.
void Scene::clearForLoad() {
    for (const auto& o : objects_)
        if (o->parent_ == nullptr && !o->persistent_)
            destroy(o->ref());
}

Ref<GameObject> Scene::find(std::string_view name) const {
    for (const auto& o : objects_)
        if (o->activeInHierarchy_ && o->name_ == name)
            return o->ref();
    return {};
}

Ref<GameObject> Scene::findWithTag(std::string_view tag) const {
    for (const auto& o : objects_)
        if (o->activeInHierarchy_ && o->tag_ == tag)
            return o->ref();
    return {};
}

std::vector<Ref<GameObject>> Scene::findAllWithTag(std::string_view tag) const {
    std::vector<Ref<GameObject>> out;
    for (const auto& o : objects_)
        if (o->activeInHierarchy_ && o->tag_ == tag)
            out.push_back(o->ref());
    return out;
}

std::vector<Ref<GameObject>> Scene::roots() const {
    std::vector<Ref<GameObject>> out;
    for (const auto& o : objects_)
        if (o->parent_ == nullptr)
            out.push_back(o->ref());
    return out;
}

void Scene::runPendingStarts() {
    if (pendingStart_.empty() || !startsMayRun_)
        return;
    // Cleared before the hooks run: a start() that adds or activates something sets it again, and
    // the next pass is not skipped.
    startsMayRun_ = false;
    std::vector<Component*> pending;
    // The swap lets start() append to pendingStart_ without disturbing the loop below.
    pending.swap(pendingStart_);
    // Goes back in front of the newcomers to keep the order: if A is still waiting and a start
    // adds B, the next pass sees A, then B.
    std::vector<Component*> waiting;  // not active and enabled yet
    for (Component* c : pending) {
        if (c->started_ || c->dead_)
            continue;
        if (c->isActiveAndEnabled()) {
            c->started_ = true;
            c->start();
        } else {
            waiting.push_back(c);
        }
    }
    // Components added by those starts are already in pendingStart_; they start next time.
    pendingStart_.insert(pendingStart_.begin(), waiting.begin(), waiting.end());
}

template <class F>
void Scene::forEachLive(const std::vector<Component*>& list, F&& f) {
    // By index: hooks may add components (appended, not run this time); nothing is freed
    // before flushDestroyed.
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        // Tested just before each call, so a component disabled by an earlier hook in this walk is
        // skipped.
        if (c->started_ && c->isActiveAndEnabled())
            f(*c);
    }
}

void Scene::runFixedUpdate() {
    runPendingStarts();
    forEachLive(fixedUpdaters_, [](Component& c) { c.fixedUpdate(); });
}

void Scene::runUpdate() {
    runPendingStarts();
    forEachLive(updaters_, [](Component& c) { c.update(); });
}

// Pending starts are not run here: a component added during update gets no lateUpdate until a
// later fixed or normal update has started it.
void Scene::runLateUpdate() {
    forEachLive(lateUpdaters_, [](Component& c) { c.lateUpdate(); });
}

// The dead_ check makes a repeat harmless, as when a component is queued itself and also reached
// through its object. Hooks stay paired: onDisable needs an earlier onEnable, onDestroy an earlier
// awake. The memory stays valid until the caller frees it.
void Scene::tearDown(Component& c) {
    if (c.dead_)
        return;
    if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        c.onDisable();
    }
    c.stopAllRoutines();
    if (c.awoken_)
        c.onDestroy();
    c.stopAllRoutines();  // any started by onDisable/onDestroy
    c.dead_ = true;
    ++componentSetVersion_;
}

void Scene::tearDown(GameObject& o) {
    for (std::size_t i = 0; i < o.components_.size(); ++i)
        tearDown(*o.components_[i]);
    // Walks a copy because the hooks of a child may change children_ during the loop.
    const std::vector<GameObject*> kids = o.children_;
    for (GameObject* k : kids)
        tearDown(*k);
    o.dead_ = true;
}

void Scene::flushDestroyed() {
    // A hook may destroy more: repeat until nothing is queued.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        std::vector<GameObject*> objs;
        // Requests made by the hooks below land in the emptied member queues and are taken by the
        // next round.
        objs.swap(destroyQueue_);
        std::vector<Component*> comps;
        comps.swap(componentDestroyQueue_);

        for (GameObject* o : objs)
            if (!o->dead_)
                tearDown(*o);
        for (Component* c : comps)
            tearDown(*c);

        // Unlink before freeing anything: a doomed root leaves its living parent.
        for (GameObject* o : objs)
            if (o->parent_ != nullptr && !o->parent_->dead_)
                std::erase(o->parent_->children_, o);
        // Handles are removed only after all of this round's hooks, so during teardown a Ref to a
        // dying neighbour still resolves.
        for (const auto& o : objects_) {
            if (o->dead_)
                handles_.remove(o->id_);
            for (const auto& c : o->components_)
                if (c->dead_)
                    handles_.remove(c->id_);
        }
        const auto isDead = [](const Component* c) { return c->dead_; };
        // The purge must come before the freeing below, because isDead reads the component itself.
        for (auto* list :
             {&components_, &fixedUpdaters_, &updaters_, &lateUpdaters_, &pendingStart_})
            std::erase_if(*list, isDead);
        // Dead objects are passed over, as their components are freed along with them when
        // objects_ is purged.
        for (const auto& o : objects_)
            if (!o->dead_)
                std::erase_if(o->components_,
                              [](const std::unique_ptr<Component>& c) { return c->dead_; });
        std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->dead_; });
        ++hierarchyVersion_;
    }
}

}  // namespace engine
