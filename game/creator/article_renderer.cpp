/*
 * Shows a clothing mesh by handing its per-bone pieces to MeshRenderers that hang under the
 * skeleton's bones. A renderer is created the first time a mesh covers its bone and then kept, so
 * rootBone has to be right before the first mesh is set. Material and foreground flag are stored
 * as well as pushed to the existing pieces, which lets the setters come in any order.
 */
#include "game/creator/article_renderer.h"

#include "engine/anim/biped_rig.h"
#include "engine/core/scene.h"
#include "engine/render/mesh_renderer.h"
#include "game/creator/clothing_mesh.h"

namespace game {

void ArticleRenderer::setSharedMesh(std::shared_ptr<const ClothingMesh> mesh) {
    mesh_ = std::move(mesh);
    for (int i = 0; i < engine::BONE_COUNT; ++i) {
        const auto bone = static_cast<engine::Bone>(i);
        std::shared_ptr<const engine::Mesh> part = mesh_ ? mesh_->pieces[i] : nullptr;
        if (part) {
            if (auto r = pieceFor(bone)) {
                r->mesh = std::move(part);
            }
        } else if (pieces_[i]) {
            // The piece stays on its bone with nothing to draw, ready for the next mesh that
            // covers it.
            pieces_[i]->mesh = nullptr;
        }
    }
}

void ArticleRenderer::setSharedMaterial(std::shared_ptr<engine::Material> material) {
    material_ = std::move(material);
    for (const auto& p : pieces_) {
        if (p) {
            p->material = material_;
        }
    }
}

void ArticleRenderer::setForeground(bool foreground) {
    foreground_ = foreground;
    for (const auto& p : pieces_) {
        if (p) {
            p->foreground = foreground;
        }
    }
}

engine::Ref<engine::MeshRenderer> ArticleRenderer::piece(engine::Bone bone) const {
    return pieces_[static_cast<int>(bone)];
}

int ArticleRenderer::visiblePieceCount() const {
    int n = 0;
    for (const auto& p : pieces_) {
        if (p && p->mesh && p->mesh->triangleCount() > 0) {
            ++n;
        }
    }
    return n;
}

engine::Ref<engine::GameObject> ArticleRenderer::findBone(engine::Bone bone) const {
    engine::Ref<engine::GameObject> root = rootBone ? rootBone : object().parent();
    if (!root) {
        return {};
    }
    return root->findDescendant(engine::BipedRig::BONE_NAMES[static_cast<int>(bone)]);
}

engine::Ref<engine::MeshRenderer> ArticleRenderer::pieceFor(engine::Bone bone) {
    auto& p = pieces_[static_cast<int>(bone)];
    if (p) {
        return p;
    }
    auto b = findBone(bone);
    if (!b) {
        return {};  // a skeleton without this bone shows the article without this piece
    }
    auto o = scene().createObject(object().name() + " (" + b->name() + ")", b);
    p = o->addComponent<engine::MeshRenderer>(nullptr, material_);
    // setForeground reaches only pieces that already exist, so a piece made later takes the stored
    // flag here.
    p->foreground = foreground_;
    return p;
}

// The cached pieces are remapped along with rootBone, because pieceFor returns a cached piece
// without looking up its bone again.
void ArticleRenderer::remapRefs(const engine::RefRemap& remap) {
    remap.remap(rootBone);
    for (auto& p : pieces_) {
        remap.remap(p);
    }
}

}  // namespace game
