/*
 * Stores named properties and keywords, and derives the blend and depth-write state from them.
 * Lookups compare string_view directly, without building a string.
 */
#include "engine/render/material.h"

#include <cmath>

namespace engine {

void Material::setFloat(std::string_view key, float value) {
    floats.insert_or_assign(std::string(key), value);
}

float Material::getFloat(std::string_view key, float fallback) const {
    auto it = floats.find(key);
    return it != floats.end() ? it->second : fallback;
}

int Material::getInt(std::string_view key, int fallback) const {
    auto it = floats.find(key);
    // Rounds to nearest, halves away from zero: a stored 2.6 gives 3, where a plain cast would
    // give 2.
    return it != floats.end() ? static_cast<int>(std::lround(it->second)) : fallback;
}

void Material::setVector(std::string_view key, glm::vec4 value) {
    vectors.insert_or_assign(std::string(key), value);
}

glm::vec4 Material::getVector(std::string_view key, glm::vec4 fallback) const {
    auto it = vectors.find(key);
    return it != vectors.end() ? it->second : fallback;
}

void Material::enableKeyword(std::string_view keyword) {
    keywords.emplace(keyword);
}

void Material::disableKeyword(std::string_view keyword) {
    if (auto it = keywords.find(keyword); it != keywords.end())
        keywords.erase(it);
}

BlendMode Material::effectiveBlend() const {
    if (isKeywordEnabled("_ALPHABLEND_ON") || isKeywordEnabled("_ALPHAPREMULTIPLY_ON"))
        return BlendMode::Alpha;
    return blend;
}

bool Material::depthWrite() const {
    // The property outranks the blend mode both ways: 0 stops writes for an opaque surface, and 1
    // enables them for an additive one.
    if (hasFloat("_ZWrite"))
        return getFloat("_ZWrite") != 0.0f;
    return effectiveBlend() != BlendMode::Additive;
}

}  // namespace engine
