/*
 * Turns a racer's energy value into two displays. A value comes in through adjustForEnergyLevel,
 * which stores it and drives the sweat particles at once, while update redraws the bar from the
 * stored value. A missing bar or sweat effect is skipped, and init brings both displays back to
 * full energy.
 */
#include "game/locomotion/energy_meter_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/render/particle_system.h"
#include "engine/time/time.h"
#include "engine/ui/image.h"

namespace game {

void EnergyMeterController::init() {
    sweatFlag = false;
    if (sweatParticles) {
        sweatParticles->stop();
    }
    energy = 100.0f;
    UIAlpha = 1.0f;
    if (hasUIImage && UIImage) {
        UIImage->object().transform().localScale = glm::vec3(1.0f);
        UIImage->color = glm::vec4(0.0f, 1.0f, 0.0f, 1.0f);
    }
}

void EnergyMeterController::setUIImage(engine::Ref<engine::Image> img) {
    UIImage = img;
    hasUIImage = true;
}

// Once started, the sweat keeps playing even if the energy climbs back above the threshold, until
// init. Its scale is 1 - e / 100, so 0.4 at energy 60 and 0.9 at 10.
void EnergyMeterController::adjustForEnergyLevel(float e) {
    energy = e;
    if (e >= SWEAT_ENERGY) {
        return;
    }
    if (!sweatFlag) {
        sweatFlag = true;
        if (sweatParticles) {
            sweatParticles->play();
        }
    } else if (sweatParticles) {
        sweatParticles->object().transform().localScale = glm::vec3(1.0f - e / 100.0f);
    }
}

void EnergyMeterController::update() {
    if (!(energy < 100.0f) || !hasUIImage || !UIImage) {
        return;
    }
    UIImage->object().transform().localScale = glm::vec3(energy * 0.01f, 1.0f, 1.0f);
    // Dividing by 120 shifts the bar towards red: energy 60 gives equal red and green.
    const float a = std::clamp(energy / 120.0f, 0.0f, 1.0f);
    float opacity = 1.0f;
    if (energy < BLINK_ENERGY) {
        // A triangle wave between 0 and 1 with a period of 2/3 s.
        const float t = time().timeSinceSceneStart();
        UIAlpha = 1.0f - std::abs(std::fmod(t * 3.0f, 2.0f) - 1.0f);
        opacity = UIAlpha;
    }
    UIImage->color = glm::vec4(1.0f - a, a, 0.0f, opacity);
}

void EnergyMeterController::remapRefs(const engine::RefRemap& remap) {
    remap.remap(UIImage);
    remap.remap(sweatParticles);
}

}  // namespace game
