/*
 * Computes world placement on demand from local fields and the chain of parents. Each public world
 * read first calls refresh(), which brings the chain up to date from the root down by comparing
 * stamps, and then a cached value is filled in at first use. Setters write only the local fields;
 * the next read finds the change by itself. The cached helpers and refresh() share the mutable
 * cache_, so const reads write to this node and its ancestors.
 */
#include "engine/core/transform.h"

#include <cstring>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include "engine/core/game_object.h"

namespace engine {

namespace {

// Bit for bit: a NaN equals itself and -0 differs from +0, as a recomputation sees them.
template <class T>
bool sameBits(const T& a, const T& b) {
    // T must have no padding, since stray bytes would count as a change.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

const Transform* Transform::parentTransform() const {
    return owner_->parent_ != nullptr ? &owner_->parent_->transform_ : nullptr;
}

void Transform::refreshLocal() const {
    Cache& c = cache_;
    if (c.localValid && sameBits(c.position, localPosition) &&
        sameBits(c.rotation, localRotation) && sameBits(c.scale, localScale))
        return;
    c.position = localPosition;
    c.rotation = localRotation;
    c.scale = localScale;
    c.localValid = true;
    c.haveLocalMatrix = false;
    // localMatrix() can reach this without refresh(), and the values then compare equal next time.
    // The stamp is what still tells refresh() that the world values are out of date.
    ++c.localStamp;
}

void Transform::refresh() const {
    const Transform* p = parentTransform();
    std::uint64_t parentStamp = 0;
    if (p != nullptr) {
        // The parent goes first, recursively to the root, so the stamp read next already reflects
        // changes in any ancestor.
        p->refresh();
        parentStamp = p->cache_.stamp;
    }
    refreshLocal();
    Cache& c = cache_;
    if (c.worldValid && c.parent == p && c.parentStamp == parentStamp &&
        c.worldLocalStamp == c.localStamp)
        return;
    c.worldValid = true;
    // Drops all world values at once without recomputing them. Bumping the stamp below passes the
    // change on: if it goes from 4 to 5, a child that remembered 4 drops its own values on its
    // next refresh.
    c.have = 0;
    c.parent = p;
    c.parentStamp = parentStamp;
    c.worldLocalStamp = c.localStamp;
    ++c.stamp;
}

const glm::mat4& Transform::cachedWorld() const {
    Cache& c = cache_;
    if (!(c.have & WORLD_MATRIX)) {
        // The parent's cache is used without another refresh(), because refresh() on this node has
        // already validated the whole chain.
        c.world = c.parent != nullptr ? c.parent->cachedWorld() * localMatrix() : localMatrix();
        c.have |= WORLD_MATRIX;
    }
    return c.world;
}

const glm::mat4& Transform::cachedInverseWorld() const {
    Cache& c = cache_;
    if (!(c.have & WORLD_INVERSE)) {
        // Needs a non-zero scale on every axis up the chain; otherwise the matrix has no inverse.
        c.inverseWorld = glm::inverse(cachedWorld());
        c.have |= WORLD_INVERSE;
    }
    return c.inverseWorld;
}

const glm::quat& Transform::cachedRotation() const {
    Cache& c = cache_;
    if (!(c.have & WORLD_ROTATION)) {
        c.worldRotation =
            c.parent != nullptr ? c.parent->cachedRotation() * c.rotation : c.rotation;
        c.have |= WORLD_ROTATION;
    }
    return c.worldRotation;
}

const glm::vec3& Transform::cachedScale() const {
    Cache& c = cache_;
    if (!(c.have & WORLD_SCALE)) {
        c.worldScale = c.parent != nullptr ? c.parent->cachedScale() * c.scale : c.scale;
        c.have |= WORLD_SCALE;
    }
    return c.worldScale;
}

glm::mat4 Transform::localMatrix() const {
    refreshLocal();
    Cache& c = cache_;
    if (!c.haveLocalMatrix) {
        // A point is scaled, then rotated, then moved: with scale 2, no rotation and position (5,
        // 0, 0), point (1, 0, 0) becomes (7, 0, 0).
        glm::mat4 m = glm::translate(glm::mat4(1.0f), c.position);
        m = m * glm::mat4_cast(c.rotation);
        c.localMatrix = glm::scale(m, c.scale);
        c.haveLocalMatrix = true;
    }
    return c.localMatrix;
}

glm::mat4 Transform::localToWorldMatrix() const {
    refresh();
    return cachedWorld();
}

glm::mat4 Transform::worldToLocalMatrix() const {
    refresh();
    return cachedInverseWorld();
}

glm::vec3 Transform::position() const {
    refresh();
    Cache& c = cache_;
    if (!(c.have & WORLD_POSITION)) {
        // Uses the parent's matrix, so this node's own need not be built. Under a parent at (10,
        // 0, 0) with scale 2, local (3, 0, 0) gives (16, 0, 0).
        c.worldPosition = c.parent != nullptr
                              ? glm::vec3(c.parent->cachedWorld() * glm::vec4(c.position, 1.0f))
                              : c.position;
        c.have |= WORLD_POSITION;
    }
    return c.worldPosition;
}

void Transform::setPosition(glm::vec3 pos) {
    const Transform* p = parentTransform();
    // Undoes the parent's matrix: for that same parent, world (16, 0, 0) is stored as (3, 0, 0).
    localPosition = p != nullptr ? p->inverseTransformPoint(pos) : pos;
}

glm::quat Transform::rotation() const {
    refresh();
    return cachedRotation();
}

void Transform::setRotation(const glm::quat& q) {
    const Transform* p = parentTransform();
    // World rotation is parent * local, so the parent's part is divided out on the left.
    // Normalizing keeps rounding errors from building up over repeated turns.
    localRotation = glm::normalize(p != nullptr ? glm::inverse(p->rotation()) * q : q);
}

glm::vec3 Transform::lossyScale() const {
    refresh();
    return cachedScale();
}

void Transform::rotate(glm::vec3 axis, float degrees, Space space) {
    const glm::quat q = angleAxis(degrees, axis);
    if (space == Space::Self)
        localRotation = glm::normalize(localRotation * q);
    else
        setRotation(q * rotation());
}

void Transform::rotate(glm::vec3 eulerDegrees, Space space) {
    const glm::quat q = euler(eulerDegrees);
    if (space == Space::Self)
        localRotation = glm::normalize(localRotation * q);
    else
        setRotation(q * rotation());
}

void Transform::rotateAround(glm::vec3 point, glm::vec3 axis, float degrees) {
    const glm::quat q = angleAxis(degrees, axis);
    // The offset from the point is turned, then the node itself by the same q. A half turn about
    // the up axis through the origin takes (1, 0, 0) to (-1, 0, 0).
    setPosition(point + q * (position() - point));
    setRotation(q * rotation());
}

void Transform::translate(glm::vec3 delta, Space space) {
    // Self turns the delta but does not scale it, so its length is in world units either way.
    setPosition(position() + (space == Space::Self ? transformDirection(delta) : delta));
}

void Transform::lookAt(glm::vec3 target, glm::vec3 up) {
    const glm::vec3 dir = target - position();
    if (glm::dot(dir, dir) <= 0.0f)
        return;  // looking at itself: keep the rotation
    setRotation(lookRotation(dir, up));
}

glm::vec3 Transform::transformPoint(glm::vec3 p) const {
    refresh();
    return glm::vec3(cachedWorld() * glm::vec4(p, 1.0f));
}

glm::vec3 Transform::inverseTransformPoint(glm::vec3 p) const {
    refresh();
    return glm::vec3(cachedInverseWorld() * glm::vec4(p, 1.0f));
}

glm::vec3 Transform::inverseTransformDirection(glm::vec3 d) const {
    return glm::inverse(rotation()) * d;
}

glm::vec3 Transform::transformVector(glm::vec3 v) const {
    refresh();
    // With w = 0 the matrix's translation drops out; transformPoint() uses w = 1 to keep it.
    return glm::vec3(cachedWorld() * glm::vec4(v, 0.0f));
}

void Transform::copyLocal(const Transform& other) {
    // Under different parents, equal local values still give different world placements.
    localPosition = other.localPosition;
    localRotation = other.localRotation;
    localScale = other.localScale;
}

}  // namespace engine
