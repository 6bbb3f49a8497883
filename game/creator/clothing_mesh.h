#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/anim/pose.h"
#include "engine/render/mesh.h"

namespace game {

/// One catalogue entry of an article: rigid mesh pieces, one per bone of the runner's
/// skeleton it covers, each in that bone's own space, so the piece follows the bone's pose
/// and scale (the skinned look of an article is its pieces moving with the body).
struct ClothingMesh {
    std::string name;
    /// The piece on each bone (indexed by engine::Bone), null where the article has none.
    std::array<std::shared_ptr<const engine::Mesh>, engine::BONE_COUNT> pieces{};

    /// True when the entry has no piece at all (the "none" choice of an article).
    bool empty() const {
        for (const auto& p : pieces) {
            if (p && p->triangleCount() > 0) {
                return false;
            }
        }
        return true;
    }
};

}  // namespace game
