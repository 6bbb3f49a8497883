/*
 * Converts a sky to and from material properties, so that a skybox material can stand in for the
 * plain values. toMaterial and fromMaterial must use the same property names, or a value would
 * silently fall back to its default.
 */
#include "engine/render/render_settings.h"

namespace engine {

std::shared_ptr<Material> Sky::toMaterial() const {
    auto m = std::make_shared<Material>(glm::vec4(1.0f), std::string(Material::SHADER_SKY));
    m->setVector("_TopColor", glm::vec4(topColor, 1.0f));
    m->setVector("_HorizonColor", glm::vec4(horizonColor, 1.0f));
    m->setVector("_GroundColor", glm::vec4(groundColor, 1.0f));
    m->setVector("_SunColor", glm::vec4(sunColor, 1.0f));
    m->setFloat("_SunSize", sunSize);
    m->setFloat("_HorizonBlend", horizonBlend);
    return m;
}

Sky Sky::fromMaterial(const Material& material) {
    Sky s;
    // The default-built sky supplies each fallback; alpha only pads the colour to a vec4 and is
    // dropped again.
    s.topColor = glm::vec3(material.getVector("_TopColor", glm::vec4(s.topColor, 1.0f)));
    s.horizonColor =
        glm::vec3(material.getVector("_HorizonColor", glm::vec4(s.horizonColor, 1.0f)));
    s.groundColor = glm::vec3(material.getVector("_GroundColor", glm::vec4(s.groundColor, 1.0f)));
    s.sunColor = glm::vec3(material.getVector("_SunColor", glm::vec4(s.sunColor, 1.0f)));
    s.sunSize = material.getFloat("_SunSize", s.sunSize);
    s.horizonBlend = material.getFloat("_HorizonBlend", s.horizonBlend);
    return s;
}

Sky RenderSettings::activeSky() const {
    return skybox ? Sky::fromMaterial(*skybox) : sky;
}

}  // namespace engine
