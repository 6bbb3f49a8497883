#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class Image;
class ParticleSystem;
}  // namespace engine

namespace game {

/// Shows a racer's energy: a sweat effect on the racer below 60, and for the one racer the
/// race connects to the on-screen bar, that bar's length and colour (blinking when low).
class EnergyMeterController : public engine::Cloneable<EnergyMeterController> {
  public:
    /// Below this energy the racer sweats.
    static constexpr float SWEAT_ENERGY = 60.0f;
    /// Below this energy the bar blinks.
    static constexpr float BLINK_ENERGY = 37.0f;

    /// Last energy value received, 0 to 100.
    float energy = 100.0f;
    /// The on-screen energy bar; null unless connected.
    engine::Ref<engine::Image> UIImage;
    bool hasUIImage = false;
    /// The bar's opacity while blinking.
    float UIAlpha = 1.0f;
    /// Sweat effect on the racer. Template.
    engine::Ref<engine::ParticleSystem> sweatParticles;
    /// The sweat effect has been started.
    bool sweatFlag = false;

    void start() override { init(); }
    /// Back to full energy: no sweat, a full green bar.
    void init();
    /// Connects the on-screen bar (its x scale is the fill).
    void setUIImage(engine::Ref<engine::Image> img);
    /// A new energy value: starts the sweat on the first value below 60 and grows it on later
    /// ones.
    void adjustForEnergyLevel(float e);
    /// Draws the bar while the energy is below 100.
    void update() override;
    void remapRefs(const engine::RefRemap& remap) override;
};

}  // namespace game
