/*
 * Maintains the object tree and the state derived from it. setActive and setParent both finish in
 * refreshActiveInHierarchy, which updates the cached active flag down the tree and, where it
 * changed, delivers onEnable or onDisable and stops routines. New components are linked by
 * attachDetached, then wake runs their first hooks.
 */
#include "engine/core/game_object.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name)
    : scene_(&scene), transform_(*this), name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::setActive(bool active) {
    if (activeSelf_ == active)
        return;
    activeSelf_ = active;
    refreshActiveInHierarchy(parent_ == nullptr || parent_->activeInHierarchy_);
}

void GameObject::refreshActiveInHierarchy(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    if (now == activeInHierarchy_)
        return;  // descendants keep their state too
    activeInHierarchy_ = now;
    if (now)
        scene_->noteActivation();
    // Walks by index and rereads size(), because a hook may add a component and reallocate the
    // vector. If wake() has already given that component its onEnable, enabledCalled_ prevents a
    // second one.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (c.dead_ || !c.awoken_)
            continue;
        if (now && c.enabled_ && !c.enabledCalled_) {
            c.enabledCalled_ = true;
            c.onEnable();
        } else if (!now) {
            if (c.enabledCalled_) {
                c.enabledCalled_ = false;
                c.onDisable();
            }
            c.stopAllRoutines();
        }
    }
    // Copied because a child's hooks may alter children_ during the loop. The current flag is
    // passed on, not now, since a hook above may have switched this object again.
    const std::vector<GameObject*> kids = children_;
    for (GameObject* k : kids)
        k->refreshActiveInHierarchy(activeInHierarchy_);
}

Ref<GameObject> GameObject::parent() const {
    return parent_ != nullptr ? parent_->ref() : Ref<GameObject>();
}

void GameObject::setParent(Ref<GameObject> parent, bool keepWorld) {
    GameObject* np = parent.get();
    if (np == nullptr && !parent.isNull())
        throw std::invalid_argument("setParent: the new parent of \"" + name_ +
                                    "\" no longer exists");
    if (np != nullptr && np->scene_ != scene_)
        throw std::invalid_argument("setParent: the new parent of \"" + name_ +
                                    "\" is in another scene");
    // Starts at np itself, so an object cannot become its own parent either. The checks precede
    // the first change, so a refusal leaves the tree as it was.
    for (const GameObject* a = np; a != nullptr; a = a->parent_)
        if (a == this)
            throw std::invalid_argument("setParent: \"" + name_ + "\" cannot be its own ancestor");
    if (np == parent_)
        return;

    // Read while the old parent is still linked, since world values depend on it.
    const glm::vec3 worldPos = transform_.position();
    const glm::quat worldRot = transform_.rotation();
    const glm::vec3 worldScale = transform_.lossyScale();

    if (parent_ != nullptr)
        std::erase(parent_->children_, this);
    ++scene_->hierarchyVersion_;
    parent_ = np;
    transform_.invalidate();
    if (np != nullptr)
        np->children_.push_back(this);

    if (keepWorld) {
        transform_.setPosition(worldPos);
        transform_.setRotation(worldRot);
        const glm::vec3 ps = np != nullptr ? np->transform_.lossyScale() : glm::vec3(1.0f);
        // Per axis, world scale 6 under a parent scale of 2 gives local 3. A parent scale of 0
        // allows no division, so the world value is stored as it is.
        for (int i = 0; i < 3; ++i)
            transform_.localScale[i] = ps[i] != 0.0f ? worldScale[i] / ps[i] : worldScale[i];
    }
    refreshActiveInHierarchy(np == nullptr || np->activeInHierarchy_);
}

std::vector<Ref<GameObject>> GameObject::children() const {
    std::vector<Ref<GameObject>> out;
    out.reserve(children_.size());
    for (const GameObject* c : children_)
        out.push_back(c->ref());
    return out;
}

Ref<GameObject> GameObject::child(std::size_t i) const {
    return i < children_.size() ? children_[i]->ref() : Ref<GameObject>();
}

std::size_t GameObject::siblingIndex() const {
    if (parent_ == nullptr)
        return 0;
    const auto& s = parent_->children_;
    return static_cast<std::size_t>(std::find(s.begin(), s.end(), this) - s.begin());
}

void GameObject::setSiblingIndex(std::size_t i) {
    if (parent_ == nullptr)
        return;
    auto& s = parent_->children_;
    ++scene_->hierarchyVersion_;
    std::erase(s, this);
    // The clamp uses the size after the erase: with A, B, C, moving A to 5 inserts it at 2, the
    // end.
    s.insert(s.begin() + static_cast<std::ptrdiff_t>(std::min(i, s.size())), this);
}

// Each turn matches one path part: for "a/b" it finds a, then looks for b among its children. Just
// the first child named a is entered, with no return to a later namesake.
Ref<GameObject> GameObject::findChild(std::string_view name) const {
    const GameObject* at = this;
    while (at != nullptr) {
        const std::size_t slash = name.find('/');
        const std::string_view part = name.substr(0, slash);
        const GameObject* next = nullptr;
        for (const GameObject* c : at->children_)
            if (c->name_ == part) {
                next = c;
                break;
            }
        if (next == nullptr || slash == std::string_view::npos)
            return next != nullptr ? next->ref() : Ref<GameObject>();
        at = next;
        name = name.substr(slash + 1);
    }
    return {};
}

// Each child's subtree is searched before the next child, so a deep match under the first wins
// over a direct child further on.
Ref<GameObject> GameObject::findDescendant(std::string_view name) const {
    for (const GameObject* c : children_) {
        if (c->name_ == name)
            return c->ref();
        if (Ref<GameObject> r = c->findDescendant(name))
            return r;
    }
    return {};
}

bool GameObject::isChildOf(const GameObject& ancestor) const {
    for (const GameObject* a = this; a != nullptr; a = a->parent_)
        if (a == &ancestor)
            return true;
    return false;
}

Component& GameObject::attachDetached(std::unique_ptr<Component> c) {
    Component& ref = *c;
    ref.owner_ = this;
    ref.table_ = table_;
    ref.id_ = scene_->handles_.add(&ref);
    components_.push_back(std::move(c));
    scene_->registerComponent(ref);
    return ref;
}

// awoken_ is set first so that awake cannot run twice. The other flags are tested after awake,
// which may have changed them or already caused onEnable.
void GameObject::wake(Component& c) {
    if (c.awoken_ || c.dead_)
        return;
    c.awoken_ = true;
    c.awake();
    if (c.enabled_ && !c.enabledCalled_ && !c.dead_ && c.owner_->activeInHierarchy_) {
        c.enabledCalled_ = true;
        c.onEnable();
    }
}

Component& GameObject::attach(std::unique_ptr<Component> c) {
    Component& ref = attachDetached(std::move(c));
    wake(ref);
    return ref;
}

}  // namespace engine
