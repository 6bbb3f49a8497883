// Cached world values are exactly what a fresh computation gives, whatever changed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/math3d.h"
#include "engine/core/world.h"

namespace {

// Compares raw bytes rather than values: -0 differs from +0, and a NaN equals a NaN of the same
// bits. It suits types without padding, such as the float vectors, quaternions and matrices passed
// here.
template <class T>
bool sameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

struct Locals {
    glm::vec3 position;
    glm::quat rotation;
    glm::vec3 scale;
};

/// A chain of four nodes, and a way to build a fresh copy of it (whose transforms have
/// computed nothing yet) to compare with.
struct Chain {
    engine::World& w;
    std::vector<engine::Ref<engine::GameObject>> nodes;

    explicit Chain(engine::World& world) : w(world) {
        // Starts out null, so the first node becomes a root and each later one a child of the node
        // before it.
        engine::Ref<engine::GameObject> parent;
        for (int i = 0; i < 4; ++i) {
            parent = w.scene.createObject("n" + std::to_string(i), parent);
            engine::Transform& t = parent->transform();
            // Nodes get different values, so mixing up two levels would change the result. Node 2,
            // for example, sits at (0.6, 1, -0.2) with a pitch of 20 degrees and a y scale of 1.2.
            t.localPosition = {0.3f * static_cast<float>(i), 1.0f, -0.2f};
            t.localRotation = engine::euler(10.0f * static_cast<float>(i), 20.0f, 5.0f);
            t.localScale = {1.0f, 1.0f + 0.1f * static_cast<float>(i), 1.0f};
            nodes.push_back(parent);
        }
    }

    engine::Transform& leaf() const { return nodes.back()->transform(); }

    /// A fresh copy of the leaf's ancestors and the leaf as they are now; its leaf.
    engine::Ref<engine::GameObject> freshCopy() const {
        // Walks from the leaf up through the current parents instead of using the node list, so
        // the copy stays right after a test has re-parented the leaf.
        std::vector<const engine::GameObject*> up;
        for (const engine::GameObject* g = nodes.back().get(); g != nullptr; g = g->parentObject())
            up.push_back(g);
        engine::Ref<engine::GameObject> parent;
        // Goes backwards, root first, because each copy needs its parent to exist when it is
        // created.
        for (auto it = up.rbegin(); it != up.rend(); ++it) {
            parent = w.scene.createObject("copy", parent);
            parent->transform().copyLocal((*it)->transform());
        }
        return parent;
    }

    // Compares every world value of the leaf with one computed from scratch. Reading them also
    // leaves the chain's cache filled, so the next change in a test meets stored values that have
    // become stale.
    void expectMatchesFreshCopy(const std::string& what) const {
        SCOPED_TRACE(what);
        const engine::Transform& a = leaf();
        const engine::Transform& b = freshCopy()->transform();
        EXPECT_TRUE(sameBits(a.position(), b.position()));
        EXPECT_TRUE(sameBits(a.rotation(), b.rotation()));
        EXPECT_TRUE(sameBits(a.lossyScale(), b.lossyScale()));
        EXPECT_TRUE(sameBits(a.localToWorldMatrix(), b.localToWorldMatrix()));
        EXPECT_TRUE(sameBits(a.worldToLocalMatrix(), b.worldToLocalMatrix()));
        EXPECT_TRUE(sameBits(a.localMatrix(), b.localMatrix()));
        EXPECT_TRUE(sameBits(a.transformPoint({1, 2, 3}), b.transformPoint({1, 2, 3})));
    }
};

TEST(TransformCache, WorldValuesFollowEveryKindOfChangeBitForBit) {
    engine::World w;
    Chain chain(w);
    chain.expectMatchesFreshCopy("as built");
    // Nothing changed since the last call, so this covers answers given from stored values.
    chain.expectMatchesFreshCopy("asked twice");

    // Writes straight to a public field, with no setter call that could announce the change; a
    // read of the leaf, three levels down, still has to notice it.
    chain.nodes[0]->transform().localPosition.x += 1.0f;
    chain.expectMatchesFreshCopy("the root moved");
    chain.nodes[1]->transform().localRotation = engine::euler(0.0f, 45.0f, 0.0f);
    chain.expectMatchesFreshCopy("a middle node turned");
    chain.nodes[2]->transform().localScale.z = 2.0f;
    chain.expectMatchesFreshCopy("a middle node scaled");
    chain.leaf().setPosition({4.0f, 5.0f, 6.0f});
    chain.leaf().setRotation(engine::euler(1.0f, 2.0f, 3.0f));
    chain.expectMatchesFreshCopy("the leaf placed in world space");
    // No world value is read between these two writes, so only the final +0 can matter.
    chain.nodes[2]->transform().localPosition.y = -0.0f;
    chain.nodes[2]->transform().localPosition.y = 0.0f;
    chain.expectMatchesFreshCopy("a value set and set back");

    // Moves the leaf from node 2 to node 1. Its local values are untouched, so only the new parent
    // can tell the cache that the world values are out of date.
    chain.nodes[3]->setParent(chain.nodes[1], false);
    chain.expectMatchesFreshCopy("re-parented, locals kept");
    EXPECT_TRUE(sameBits(chain.leaf().position(),
                         chain.nodes[1]->transform().transformPoint(chain.leaf().localPosition)));
    chain.nodes[3]->setParent({}, false);
    EXPECT_TRUE(sameBits(chain.leaf().position(), chain.leaf().localPosition)) << "now a root";
}

TEST(TransformCache, ASignOfZeroOrANotANumberIsAChangeLikeAnyOther) {
    engine::World w;
    auto o = w.scene.createObject("O");
    engine::Transform& t = o->transform();
    // This read also stores a result for +0, which the next write has to invalidate.
    EXPECT_FALSE(std::signbit(t.position().x));
    t.localPosition.x = -0.0f;
    EXPECT_TRUE(std::signbit(t.position().x)) << "-0 == +0, but it is not the same value";
    // Under == a NaN differs even from itself, so a plain float comparison would see a change on
    // every read.
    t.localPosition.y = NAN;
    EXPECT_TRUE(std::isnan(t.position().y));
    EXPECT_TRUE(std::isnan(t.position().y)) << "a NaN is taken as unchanged, and stays NaN";
    // Checks that a stored NaN does not stick once the field holds a number again.
    t.localPosition.y = 1.0f;
    EXPECT_EQ(t.position().y, 1.0f);
}

}  // namespace
