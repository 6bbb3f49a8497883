/*
 * Checks that Scene::instantiate copies a whole object tree. Template builds a small racer with
 * plain fields, refs that point inside and outside its own tree, and non-default active and
 * enabled flags; the tests copy it and compare the copy with the source. Component fields travel
 * through Cloneable, and refs are then redirected through remapRefs before awake runs. The last
 * tests cover components that cannot be cloned properly, where instantiate must throw.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace {

using engine::GameObject;
using engine::Ref;

/// A racer-like component: plain fields, a ref inside its hierarchy, a ref outside it.
struct Runner : engine::Cloneable<Runner> {
    int lane = 0;
    std::string racerName;
    std::vector<float> splits;
    Ref<GameObject> leftFoot;   // inside the template
    // The word struct declares Stride here, ahead of its definition below, which a Ref member can
    // do with.
    Ref<struct Stride> stride;  // a component inside the template
    Ref<GameObject> track;      // outside: stays as it is
    bool footSeenAtAwake = false;

    // Overwrites the value copied from the template, so true in a copy means that leftFoot already
    // pointed below the copy itself when awake ran.
    void awake() override { footSeenAtAwake = leftFoot && leftFoot->isChildOf(object()); }
    // Each ref field has to be listed here, or the copy would go on pointing into the template.
    // track can be passed as well, because remap leaves refs to objects outside the copied tree
    // unchanged.
    void remapRefs(const engine::RefRemap& remap) override {
        remap.remap(leftFoot);
        remap.remap(stride);
        remap.remap(track);
    }
};

struct Stride : engine::Cloneable<Stride> {
    float length = 0.0f;
};

struct NotCopyable : engine::Component {};

// The world is declared first, so it is built before the refs and destroyed after them. The tree
// is Racer, Body, Left Foot; Track stands apart from it.
struct Template {
    engine::World w;
    Ref<GameObject> track, racer, foot;
    Ref<Runner> runner;
    Template() {
        track = w.scene.createObject("Track");
        racer = w.scene.createObject("Racer");
        racer->setTag("Bot (Back End)");
        racer->transform().localPosition = {1, 2, 3};
        racer->transform().localScale = {1, 1.5f, 1};
        auto body = w.scene.createObject("Body", racer);
        foot = w.scene.createObject("Left Foot", body);
        // The inactive foot and the disabled Stride differ from a fresh object's state, so the
        // copy can only match if these flags are carried over.
        foot->setActive(false);
        auto stride = foot->addComponent<Stride>();
        stride->length = 2.5f;
        stride->setEnabled(false);
        runner = racer->addComponent<Runner>();
        runner->lane = 4;
        runner->racerName = "Bolt";
        runner->splits = {1.5f, 2.5f};
        runner->leftFoot = foot;
        runner->stride = stride;
        runner->track = track;
    }
};

TEST(Instantiate, CopiesTheHierarchyWithEveryField) {
    Template t;
    auto parent = t.w.scene.createObject("Field");
    auto copy = t.w.scene.instantiate(t.racer, parent);
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy == t.racer);
    EXPECT_EQ(copy->name(), "Racer");
    EXPECT_EQ(copy->tag(), "Bot (Back End)");
    EXPECT_TRUE(copy->parent() == parent);
    EXPECT_EQ(copy->transform().localPosition, glm::vec3(1, 2, 3));
    EXPECT_EQ(copy->transform().localScale, glm::vec3(1, 1.5f, 1));
    auto copyFoot = copy->findChild("Body/Left Foot");
    ASSERT_TRUE(copyFoot);
    EXPECT_FALSE(copyFoot->activeSelf());

    auto r = copy->getComponent<Runner>();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->lane, 4);
    EXPECT_EQ(r->racerName, "Bolt");
    EXPECT_EQ(r->splits, (std::vector<float>{1.5f, 2.5f}));
    auto s = copyFoot->getComponent<Stride>();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->length, 2.5f);
    EXPECT_FALSE(s->enabled());

    // Changing the copy leaves the template alone.
    r->splits.push_back(9.0f);
    // The copy has its own vector: it now holds three splits and the template still two.
    EXPECT_EQ(t.runner->splits.size(), 2u);
}

TEST(Instantiate, RefsInsideTheCopyPointIntoTheCopy) {
    Template t;
    auto copy = t.w.scene.instantiate(t.racer);
    auto r = copy->getComponent<Runner>();
    EXPECT_TRUE(r->leftFoot == copy->findChild("Body/Left Foot"));
    EXPECT_TRUE(r->stride == r->leftFoot->getComponent<Stride>());
    // Comparing with the template's Stride matters because both have equal fields; only the
    // identity tells them apart.
    EXPECT_FALSE(r->stride == t.runner->stride);
    EXPECT_TRUE(r->track == t.track) << "a ref outside the template is kept";
    EXPECT_TRUE(r->footSeenAtAwake) << "awake runs after the refs are remapped";
    EXPECT_TRUE(t.runner->leftFoot == t.foot);
}

// The copy becomes a child of the object being copied. The racer ends with Body and the copy,
// while the copy has only Body: it must not contain itself.
TEST(Instantiate, UnderItsOwnTemplateCopiesOnlyTheOriginalChildren) {
    Template t;
    auto copy = t.w.scene.instantiate(t.racer, t.racer);
    EXPECT_EQ(t.racer->childCount(), 2u);
    EXPECT_EQ(copy->childCount(), 1u);
    EXPECT_TRUE(t.racer->child(1) == copy);
}

TEST(Instantiate, AComponentWithoutCloneIsAClearErrorAndNothingIsMade) {
    Template t;
    // The offending component sits two levels down, so objects above it could already have been
    // made by the time it is met; the count below shows that none remain.
    t.foot->addComponent<NotCopyable>();
    const auto before = t.w.scene.objectCount();
    try {
        t.w.scene.instantiate(t.racer);
        FAIL() << "expected an error";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("NotCopyable"), std::string::npos) << e.what();
    }
    EXPECT_EQ(t.w.scene.objectCount(), before);
    // A null template is refused with its own kind of error.
    EXPECT_THROW(t.w.scene.instantiate({}), std::invalid_argument);
}

TEST(Instantiate, ACloneOfTheWrongTypeIsRefused) {
    // A subclass that forgot its own Cloneable would be sliced into its base.
    struct Sliced : Stride {};
    engine::World w;
    auto o = w.scene.createObject("O");
    o->addComponent<Sliced>();
    // Sliced inherits its clone from Stride, which makes a plain Stride; instantiate must notice
    // that the type differs from the source's.
    EXPECT_THROW(w.scene.instantiate(o), std::logic_error);
}

}  // namespace
