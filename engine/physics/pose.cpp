#include <array>
#include <cstring>

#include "engine/core/game_object.h"
#include "engine/physics/physics_world_impl.h"

namespace engine::detail {

namespace {

constexpr std::size_t MAX_DEPTH = 64;

// Bit for bit, as a recomposition would see the values (a sign of zero included).
template <class T>
bool sameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

bool sameLocals(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale,
                const Transform& t) {
    return sameBits(position, t.localPosition) && sameBits(rotation, t.localRotation) &&
           sameBits(scale, t.localScale);
}

}  // namespace

const Pose& PoseCache::evaluate(const GameObject& o, const GameObject* top, glm::vec3 topScale) {
    if (primed_ && top_ == top && base_.scale == topScale && size_ > 0 && size_ < MAX_DEPTH) {
        // Up from `o` (alive: its collider or body is) through the parents, each of them
        // alive too, matched against the cached links bottom first: no link that may be gone
        // is ever read, only compared. The topmost link whose local values differ is where
        // the composing starts again.
        const Link* l = links();
        const GameObject* g = &o;
        std::size_t same = size_;
        std::size_t i = size_;
        while (i > 0 && g == l[i - 1].object) {
            --i;
            if (!sameLocals(l[i].localPosition, l[i].localRotation, l[i].localScale,
                            g->transform()))
                same = i;
            g = g->parentObject();
        }
        // The walk up from `o` would stop above the topmost link, as it did.
        if (i == 0 && (g == nullptr || g == top)) {
            changed_ = same < size_;
            return changed_ ? recompose(same) : l[size_ - 1].accumulated;
        }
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
    for (std::size_t i = same; i < n; ++i)
        links_[i].object = chain[n - 1 - i];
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
        p = t.composedOn(p);
        l[i].accumulated = p;
    }
    return size_ == 0 ? base_ : l[size_ - 1].accumulated;
}

}  // namespace engine::detail
