/*
 * Checks what handles to objects and components report while their target lives, after it is
 * destroyed, and after its slot is reused. A handle carries an index and a generation, so it can
 * be tested after its target is gone without reaching a newer object in the same slot. The casts
 * are checked with a two-level component hierarchy.
 */
#include "engine/core/ref.h"

#include <gtest/gtest.h>

#include <unordered_set>

#include "engine/core/world.h"

namespace {

struct Speed : engine::Cloneable<Speed> {
    float value = 0.0f;
};
// Derives from Speed through the second template argument, which gives the cast tests a real
// subclass.
struct Boost : engine::Cloneable<Boost, Speed> {};

TEST(Ref, DefaultIsNullAndResolvesToNothing) {
    engine::Ref<engine::GameObject> r;
    EXPECT_FALSE(r);
    EXPECT_TRUE(r.isNull());
    EXPECT_EQ(r.get(), nullptr);
}

TEST(Ref, ObjectAndComponentHandlesGoNullAtTheEndOfTheFrameOfTheirDestroy) {
    engine::World w;
    auto racer = w.scene.createObject("Racer");
    auto speed = racer->addComponent<Speed>();
    auto base = engine::Ref<Speed>(speed);  // copies resolve alike
    w.runFrame(0.02f);
    w.scene.destroy(racer);
    EXPECT_TRUE(racer) << "a destroy takes effect at the end of the frame";
    EXPECT_TRUE(speed);
    EXPECT_TRUE(racer->destroyRequested());
    w.scene.flushDestroyed();  // what the end of the frame does
    EXPECT_FALSE(racer);
    EXPECT_FALSE(speed);
    EXPECT_FALSE(base);
    // The boolean test asks whether the target is alive, isNull whether the handle was ever set;
    // after a destroy the two disagree.
    EXPECT_FALSE(racer.isNull()) << "stale, not null: it once named an object";
    EXPECT_EQ(w.scene.objectCount(), 0u);
}

TEST(Ref, ReusedSlotsGetANewGenerationSoOldHandlesStayDead) {
    engine::World w;
    auto first = w.scene.createObject("A");
    w.scene.destroy(first);
    w.runFrame(0.02f);
    auto second = w.scene.createObject("B");
    EXPECT_EQ(first.id().index, second.id().index);
    EXPECT_NE(first.id().generation, second.id().generation);
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    EXPECT_FALSE(first == second);
    EXPECT_EQ(second->name(), "B");

    // Both handles have the same index, so equality must take in the generation to keep them
    // apart; the repeated second is dropped.
    std::unordered_set<engine::Ref<engine::GameObject>> set{first, second, second};
    EXPECT_EQ(set.size(), 2u);
}

TEST(Ref, UpcastsFreelyAndDowncastsOnlyToTheRealType) {
    engine::World w;
    auto o = w.scene.createObject("O");
    engine::Ref<Boost> boost = o->addComponent<Boost>();
    engine::Ref<Speed> asSpeed = boost;
    engine::Ref<engine::Component> asComponent = boost;
    asSpeed->value = 3.0f;
    EXPECT_EQ(boost->value, 3.0f);
    EXPECT_TRUE(asComponent == boost);
    EXPECT_TRUE(engine::refCast<Boost>(asComponent));
    auto plain = o->addComponent<Speed>();
    // The object behind this handle is a plain Speed, so the downcast gives an empty handle.
    EXPECT_FALSE(engine::refCast<Boost>(engine::Ref<engine::Component>(plain)));
    EXPECT_TRUE(o->getComponent<Boost>() == boost);
    EXPECT_TRUE(o->getComponent<Speed>() == boost) << "subclasses count, first added wins";
    EXPECT_EQ(o->getComponents<Speed>().size(), 2u);
}

}  // namespace
