/*
 * Switches a figure between a still seated pose and a looping cheer. start() records the rest
 * pose, setBool() swaps the mesh, and update() offsets the transform from that recorded pose, so
 * it must be recorded before either of them uses it.
 */
#include "game/race/spectator_animator.h"

#include <cmath>

#include "engine/core/math3d.h"
#include "engine/core/transform.h"
#include "engine/render/mesh_renderer.h"
#include "engine/time/time.h"

namespace game {

namespace {
constexpr float TWO_PI = 6.28318531f;
}

void SpectatorAnimator::setBool(std::string_view name, bool value) {
    if (name != CHEER || value == cheer_)
        return;
    cheer_ = value;
    if (!body)
        return;
    // The seated mesh is saved before the swap, since body->mesh is the only other place it is
    // held here.
    if (cheer_) {
        seatedMesh_ = body->mesh;
        if (cheeringMesh)
            body->mesh = cheeringMesh;
    } else {
        if (seatedMesh_)
            body->mesh = seatedMesh_;
        transform().localPosition.y = restY_;
        transform().localRotation = restRotation_;
    }
}

bool SpectatorAnimator::getBool(std::string_view name) const {
    return name == CHEER && cheer_;
}

void SpectatorAnimator::start() {
    restY_ = transform().localPosition.y;
    restRotation_ = transform().localRotation;
}

void SpectatorAnimator::update() {
    if (!cheer_)
        return;
    clock_ += time().deltaTime();
    // The absolute sine peaks once per half turn, so half the cycle gives one jump every 1 / 1.6 =
    // 0.625 s.
    const float cycle = TWO_PI * (JUMP_RATE * clock_ + phase);
    transform().localPosition.y = restY_ + JUMP_HEIGHT * std::fabs(std::sin(cycle * 0.5f));
    // Swaying about the figure's own forward axis, half as fast as it jumps.
    transform().localRotation =
        restRotation_ *
        engine::angleAxis(SWAY_DEGREES * std::sin(cycle * 0.25f), {0.0f, 0.0f, 1.0f});
}

}  // namespace game
