#pragma once

namespace game {

class ClothingManager;

/// The game's wardrobe, built in code around the runner's skeleton (engine::BipedRig): every
/// entry is a set of rigid pieces, one per bone it covers, sized to sit just outside the body.
///
///   dummy:    body; body with hair
///   top:      vest (short), long sleeve (long), tee
///   bottoms:  briefs (short), long tights (long), shorts
///   shoes:    low spikes, high spikes
///   socks:    long, short (the usual)
///   headband: thin, wide, none (the usual)
///   sleeve:   right arm sleeve, left arm sleeve, none (the usual)
///
/// Materials per article differ in sheen (cotton, lycra...), all white: the racer's colours
/// tint an instance of them.
class ClothingCatalogue {
  public:
    /// Replaces every mesh and material list of `manager` with the wardrobe above.
    static void fill(ClothingManager& manager);
};

}  // namespace game
