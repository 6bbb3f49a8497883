// Looking components up by type (final types take a cheaper path than the others) and the
// scene's hierarchy version that cached walks of the tree rely on.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/scene.h"
#include "engine/core/world.h"

namespace {

using engine::GameObject;
using engine::Ref;

// Circle names Shape as its second argument and so derives from it, which lets a lookup by Shape
// find a Circle. Label and Tally are final, so nothing can derive from them and an exact type
// match is enough.
struct Shape : engine::Cloneable<Shape> {};
struct Circle : engine::Cloneable<Circle, Shape> {};
struct Label final : engine::Cloneable<Label> {};
struct Tally final : engine::Cloneable<Tally> {};

TEST(ComponentLookup, FinalAndOpenTypesAreFoundAlike) {
    engine::World w;
    const Ref<GameObject> o = w.scene.createObject("Thing");
    const Ref<Circle> circle = o->addComponent<Circle>();
    const Ref<Label> first = o->addComponent<Label>();
    const Ref<Label> second = o->addComponent<Label>();

    EXPECT_EQ(o->getComponent<Shape>().get(), circle.get());  // through the base
    EXPECT_EQ(o->getComponent<Label>().get(), first.get());
    // Two components of one type may sit on one object: getComponent gives the one added first,
    // and getComponents lists both in the order they were added.
    EXPECT_EQ(o->getComponents<Label>().size(), 2u);
    EXPECT_EQ(o->getComponents<Label>()[1].get(), second.get());
    // A type that is not there gives a null ref, not an error.
    EXPECT_FALSE(o->getComponent<Tally>());
    EXPECT_TRUE(first->selfRef<Label>());
    // selfRef gives a ref only if the component really is of the type asked for.
    EXPECT_FALSE(first->selfRef<Tally>());
    EXPECT_FALSE(circle->selfRef<Label>());

    // The child holds the only Tally and its parent the only Labels, so the next two lookups
    // succeed only by walking up and down the tree.
    const Ref<GameObject> child = w.scene.createObject("Child", o);
    child->addComponent<Tally>();
    EXPECT_TRUE(child->getComponentInParent<Label>());
    EXPECT_TRUE(o->getComponentInChildren<Tally>());
    EXPECT_EQ(w.scene.findComponents<Label>().size(), 2u);
    EXPECT_TRUE(w.scene.findComponent<Tally>());
}

TEST(SceneHierarchyVersion, ChangesWithTheTreeOnly) {
    engine::World w;
    engine::Scene& s = w.scene;
    const Ref<GameObject> root = s.createObject("Root");
    const Ref<GameObject> a = s.createObject("A", root);
    const Ref<GameObject> b = s.createObject("B", root);
    const Ref<GameObject> other = s.createObject("Other");

    struct Step {
        const char* what;
        std::function<void()> change;
        bool changesTree;
    };
    // The steps share one scene and run in order, so each builds on the one before: the copy goes
    // under "other" before "other" is destroyed, and the last flush finds nothing because the
    // earlier one emptied the queue.
    const Step steps[] = {
        {"child made", [&] { s.createObject("C", a); }, true},
        {"reparented", [&] { b->setParent(a); }, true},
        {"to the root", [&] { b->setParent({}); }, true},
        {"moved among siblings", [&] { a->setSiblingIndex(0); }, true},
        {"copied", [&] { s.instantiate(a, other); }, true},
        {"destroyed at the end of the frame",
         [&] {
             // destroy only marks the object; the flush is what takes it out of the tree, so both
             // belong to one step.
             s.destroy(other);
             s.flushDestroyed();
         },
         true},
        {"deactivated", [&] { a->setActive(false); }, false},
        {"moved",
         [&] {
             a->transform().localPosition = {1.0f, 2.0f, 3.0f};
         },
         false},
        {"renamed", [&] { a->setName("Renamed"); }, false},
        {"same parent again", [&] { a->setParent(root); }, false},
        {"nothing to flush", [&] { s.flushDestroyed(); }, false},
    };
    for (const Step& step : steps) {
        const auto before = s.hierarchyVersion();
        step.change();
        // Only a difference is checked, so a step may raise the version by more than one.
        EXPECT_EQ(s.hierarchyVersion() != before, step.changesTree) << step.what;
    }
}

}  // namespace
