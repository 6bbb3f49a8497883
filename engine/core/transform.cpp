#include "engine/core/transform.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include "engine/core/game_object.h"

namespace engine {

const Transform* Transform::parentTransform() const {
    return owner_->parent_ != nullptr ? &owner_->parent_->transform_ : nullptr;
}

glm::mat4 Transform::localMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition);
    m = m * glm::mat4_cast(localRotation);
    return glm::scale(m, localScale);
}

glm::mat4 Transform::localToWorldMatrix() const {
    const Transform* p = parentTransform();
    return p != nullptr ? p->localToWorldMatrix() * localMatrix() : localMatrix();
}

glm::mat4 Transform::worldToLocalMatrix() const {
    return glm::inverse(localToWorldMatrix());
}

glm::vec3 Transform::position() const {
    const Transform* p = parentTransform();
    return p != nullptr ? p->transformPoint(localPosition) : localPosition;
}

void Transform::setPosition(glm::vec3 pos) {
    const Transform* p = parentTransform();
    localPosition = p != nullptr ? p->inverseTransformPoint(pos) : pos;
}

glm::quat Transform::rotation() const {
    const Transform* p = parentTransform();
    return p != nullptr ? p->rotation() * localRotation : localRotation;
}

void Transform::setRotation(const glm::quat& q) {
    const Transform* p = parentTransform();
    localRotation = glm::normalize(p != nullptr ? glm::inverse(p->rotation()) * q : q);
}

glm::vec3 Transform::lossyScale() const {
    const Transform* p = parentTransform();
    return p != nullptr ? p->lossyScale() * localScale : localScale;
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
    setPosition(point + q * (position() - point));
    setRotation(q * rotation());
}

void Transform::translate(glm::vec3 delta, Space space) {
    setPosition(position() + (space == Space::Self ? transformDirection(delta) : delta));
}

void Transform::lookAt(glm::vec3 target, glm::vec3 up) {
    const glm::vec3 dir = target - position();
    if (glm::dot(dir, dir) <= 0.0f)
        return;  // looking at itself: keep the rotation
    setRotation(lookRotation(dir, up));
}

glm::vec3 Transform::transformPoint(glm::vec3 p) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1.0f));
}

glm::vec3 Transform::inverseTransformPoint(glm::vec3 p) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1.0f));
}

glm::vec3 Transform::inverseTransformDirection(glm::vec3 d) const {
    return glm::inverse(rotation()) * d;
}

glm::vec3 Transform::transformVector(glm::vec3 v) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(v, 0.0f));
}

void Transform::copyLocal(const Transform& other) {
    localPosition = other.localPosition;
    localRotation = other.localRotation;
    localScale = other.localScale;
}

}  // namespace engine
