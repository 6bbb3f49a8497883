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

}  // namespace

const Pose& PoseCache::evaluate(const GameObject& o, const GameObject* top, glm::vec3 topScale) {
    std::array<const GameObject*, MAX_DEPTH> chain;  // filled up to n
    std::size_t n = 0;
    for (const GameObject* g = &o; g != nullptr && g != top && n < MAX_DEPTH; g = g->parent().get())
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
            const Transform& t = g->transform();
            if (l.object != g || l.localPosition != t.localPosition ||
                l.localRotation != t.localRotation || l.localScale != t.localScale)
                break;
        }
    }
    changed_ = fresh || same < n;
    if (!changed_)
        return n == 0 ? base_ : links_[n - 1].accumulated;
    Pose p = same == 0 ? base_ : links_[same - 1].accumulated;
    for (std::size_t i = same; i < n; ++i) {
        Link& l = links_[i];
        l.object = chain[n - 1 - i];
        const Transform& t = l.object->transform();
        l.localPosition = t.localPosition;
        l.localRotation = t.localRotation;
        l.localScale = t.localScale;
        compose(p, t);
        l.accumulated = p;
    }
    return n == 0 ? base_ : links_[n - 1].accumulated;
}

}  // namespace engine::detail
