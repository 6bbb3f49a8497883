#include <array>

#include "engine/core/game_object.h"
#include "engine/physics/physics_world_impl.h"

namespace engine::detail {

namespace {

// Parent-to-child composition as the Transform defines it: a node's scale multiplies its
// children's positions and scales, not their rotations.
void compose(Pose& p, const Transform& t) {
    p.position = p.position + p.rotation * (p.scale * t.localPosition);
    p.rotation = p.rotation * t.localRotation;
    p.scale = p.scale * t.localScale;
}

constexpr std::size_t MAX_DEPTH = 64;

bool sameLocals(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale,
                const Transform& t) {
    return position == t.localPosition && rotation == t.localRotation && scale == t.localScale;
}

}  // namespace

bool PoseCache::sameChain(const GameObject& o, const GameObject* top) const {
    // The cached links are checked where they are (each alive, each the parent of the next)
    // rather than found again by walking up the parents: the objects are then read side by
    // side instead of one after another.
    if (size_ == 0 || size_ >= MAX_DEPTH)
        return false;
    const Link* l = links();
    for (std::size_t i = 0; i < size_; ++i) {
        if (l[i].ref.get() != l[i].object)
            return false;  // gone: not read
        if (i > 0 && l[i].object->parentObject() != l[i - 1].object)
            return false;
    }
    // The walk up from `o` would stop above the topmost link, as it did.
    const GameObject* above = l[0].object->parentObject();
    return l[size_ - 1].object == &o && (above == nullptr || above == top);
}

const Pose& PoseCache::evaluate(const GameObject& o, const GameObject* top, glm::vec3 topScale) {
    if (primed_ && top_ == top && base_.scale == topScale && sameChain(o, top)) {
        const Link* l = links();
        std::size_t same = 0;
        while (same < size_ && sameLocals(l[same].localPosition, l[same].localRotation,
                                          l[same].localScale, l[same].object->transform()))
            ++same;
        changed_ = same < size_;
        return changed_ ? recompose(same) : l[size_ - 1].accumulated;
    }
    std::array<const GameObject*, MAX_DEPTH> chain;  // filled up to n
    std::size_t n = 0;
    for (const GameObject* g = &o; g != nullptr && g != top && n < MAX_DEPTH; g = g->parentObject())
        chain[n++] = g;
    std::size_t same = 0;
    Link* links_ = links();
    const bool fresh = !primed_ || size_ != n || top_ != top || base_.scale != topScale;
    if (fresh) {
        top_ = top;
        resize(n);
        base_ = Pose{};
        base_.scale = topScale;
        primed_ = true;
        links_ = links();
    } else {
        for (; same < n; ++same) {
            const Link& l = links_[same];
            const GameObject* g = chain[n - 1 - same];
            if (l.object != g ||
                !sameLocals(l.localPosition, l.localRotation, l.localScale, g->transform()))
                break;
        }
    }
    changed_ = fresh || same < n;
    if (!changed_)
        return n == 0 ? base_ : links_[n - 1].accumulated;
    for (std::size_t i = same; i < n; ++i) {
        links_[i].object = chain[n - 1 - i];
        links_[i].ref = links_[i].object->ref();
    }
    return recompose(same);
}

const Pose& PoseCache::recompose(std::size_t from) {
    Link* l = links();
    Pose p = from == 0 ? base_ : l[from - 1].accumulated;
    for (std::size_t i = from; i < size_; ++i) {
        const Transform& t = l[i].object->transform();
        l[i].localPosition = t.localPosition;
        l[i].localRotation = t.localRotation;
        l[i].localScale = t.localScale;
        compose(p, t);
        l[i].accumulated = p;
    }
    return size_ == 0 ? base_ : l[size_ - 1].accumulated;
}

}  // namespace engine::detail
