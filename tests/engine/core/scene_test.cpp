/*
 * Exercises lookup, destruction, parenting and clearing of a scene through the object tree. Lookup
 * across the scene skips objects that are inactive in the hierarchy, while name lookup below a
 * given node does not. Destroy requests only mark objects, so tests run a frame before they expect
 * handles to go dead. Most lookup and destroy tests share one small tree, whose repeated name and
 * inactive branch make the different search rules visible.
 */
#include "engine/core/scene.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace {

using engine::GameObject;
using engine::Ref;

// Reduces handles to names so that order can be compared as text. Each handle is dereferenced, so
// all of them must be alive.
std::vector<std::string> names(const std::vector<Ref<GameObject>>& objs) {
    std::vector<std::string> out;
    for (const auto& o : objs)
        out.push_back(o->name());
    return out;
}

struct Marker : engine::Cloneable<Marker> {};

/// A small tree:  Stadium ─┬─ Lane 1 (tag "Lane")
///                         ├─ Lane 2 (tag "Lane", inactive) ── Split (tag "Lane")
///                         └─ Grid ── Lane 1
struct Stadium {
    engine::World w;
    Ref<GameObject> stadium, lane1, lane2, split, grid, gridLane;
    Stadium() {
        stadium = w.scene.createObject("Stadium");
        lane1 = w.scene.createObject("Lane 1", stadium);
        lane2 = w.scene.createObject("Lane 2", stadium);
        split = w.scene.createObject("Split", lane2);
        grid = w.scene.createObject("Grid", stadium);
        gridLane = w.scene.createObject("Lane 1", grid);
        // Loops over pointers to the three handles. The lane under Grid gets no tag, so name and
        // tag searches give different sets.
        for (auto* o : {&lane1, &lane2, &split})
            (*o)->setTag("Lane");
        // Split keeps its own active flag but becomes inactive in the hierarchy through this
        // parent.
        lane2->setActive(false);
        split->addComponent<Marker>();
    }
};

TEST(SceneFind, AcrossTheSceneSeesOnlyActiveObjects) {
    Stadium s;
    auto& scene = s.w.scene;
    EXPECT_TRUE(scene.find("Lane 1") == s.lane1) << "first in creation order";
    EXPECT_FALSE(scene.find("Lane 2"));
    EXPECT_FALSE(scene.find("Split")) << "active itself, but under an inactive parent";
    EXPECT_FALSE(scene.find("lane 1")) << "names are exact";
    EXPECT_TRUE(scene.findWithTag("Lane") == s.lane1);
    // Three objects carry the tag, but two of them sit in the inactive branch.
    EXPECT_EQ(scene.findAllWithTag("Lane").size(), 1u);
    EXPECT_FALSE(scene.findWithTag("Lane "));
    EXPECT_FALSE(scene.findComponent<Marker>());
    // Passing true also takes in components on inactive objects, such as the marker on Split.
    EXPECT_EQ(scene.findComponents<Marker>(true).size(), 1u);
    s.lane2->setActive(true);
    EXPECT_TRUE(scene.find("Split") == s.split);
    EXPECT_EQ(names(scene.findAllWithTag("Lane")),
              (std::vector<std::string>{"Lane 1", "Lane 2", "Split"}));
    EXPECT_TRUE(scene.findComponent<Marker>());
}

TEST(SceneFind, UnderANodeSeesInactiveChildren) {
    Stadium s;
    EXPECT_TRUE(s.stadium->findChild("Lane 2") == s.lane2);
    // A slash steps down one level at a time, and each part must name a direct child of the node
    // before it.
    EXPECT_TRUE(s.stadium->findChild("Lane 2/Split") == s.split);
    EXPECT_FALSE(s.stadium->findChild("Split")) << "a direct child only";
    EXPECT_FALSE(s.stadium->findChild("Lane 2/Nothing"));
    EXPECT_TRUE(s.stadium->findDescendant("Split") == s.split);
    // Searching from Grid finds its own lane, although another object of that name was created
    // earlier.
    EXPECT_TRUE(s.grid->findDescendant("Lane 1") == s.gridLane);
    EXPECT_TRUE(s.stadium->getComponentInChildren<Marker>(true));
    EXPECT_FALSE(s.stadium->getComponentInChildren<Marker>());
    // The search starts at the object itself: the marker sits on Split, not on an ancestor.
    EXPECT_TRUE(s.split->getComponentInParent<Marker>());
}

TEST(SceneDestroy, ObjectStaysFoundAChildAndWalkedUntilTheEndOfTheFrame) {
    Stadium s;
    s.w.scene.destroy(s.lane1);
    s.w.scene.destroy(s.lane1);  // twice is once
    EXPECT_TRUE(s.w.scene.find("Lane 1") == s.lane1);
    EXPECT_EQ(names(s.stadium->children()), (std::vector<std::string>{"Lane 1", "Lane 2", "Grid"}));
    EXPECT_TRUE(s.stadium->findChild("Lane 1") == s.lane1);
    s.w.runFrame(0.02f);
    EXPECT_FALSE(s.lane1);
    EXPECT_EQ(names(s.stadium->children()), (std::vector<std::string>{"Lane 2", "Grid"}));
    // With the first lane gone, the next object of that name in creation order is found.
    EXPECT_TRUE(s.w.scene.find("Lane 1") == s.gridLane);
}

TEST(SceneDestroy, TakesTheWholeSubtree) {
    Stadium s;
    auto marker = s.split->getComponent<Marker>();
    s.w.scene.destroy(s.lane2);
    // The request marks descendants at once, before anything is torn down.
    EXPECT_TRUE(s.split->destroyRequested());
    s.w.runFrame(0.02f);
    EXPECT_FALSE(s.lane2);
    EXPECT_FALSE(s.split);
    EXPECT_FALSE(marker);
    // Six objects were built; Lane 2 and Split are gone, which leaves 4.
    EXPECT_EQ(s.w.scene.objectCount(), 4u);
    s.w.scene.destroy(s.lane2);  // stale: nothing happens
}

TEST(SceneDestroy, DestroysRequestedDuringOnDestroyHappenInTheSameFrame) {
    engine::World w;
    struct TakesOther : engine::Component {
        Ref<GameObject> other;
        // Runs while the end of the frame is already tearing objects down, so that pass has to
        // pick up requests that arrive during it.
        void onDestroy() override { scene().destroy(other); }
    };
    auto a = w.scene.createObject("A");
    auto b = w.scene.createObject("B");
    a->addComponent<TakesOther>()->other = b;
    w.scene.destroy(a);
    w.runFrame(0.02f);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
}

TEST(SceneHierarchy, SetParentKeepsWorldPlacementOrLocalValuesAndRefusesCycles) {
    engine::World w;
    auto p = w.scene.createObject("P");
    p->transform().localPosition = {10, 0, 0};
    p->transform().localScale = {2, 2, 2};
    auto c = w.scene.createObject("C");
    c->transform().localPosition = {12, 0, 0};
    c->setParent(p);
    // World placement is kept by default: (12 - 10) / 2 = 1 for the position and 1 / 2 = 0.5 for
    // the scale.
    EXPECT_FLOAT_EQ(c->transform().localPosition.x, 1.0f);
    EXPECT_FLOAT_EQ(c->transform().localScale.x, 0.5f);
    EXPECT_FLOAT_EQ(c->transform().position().x, 12.0f);
    auto d = w.scene.createObject("D");
    d->transform().localPosition = {1, 0, 0};
    // With false the local values stay and the world position follows from the parent: 10 + 1 * 2
    // = 12.
    d->setParent(p, false);
    EXPECT_FLOAT_EQ(d->transform().position().x, 12.0f);
    EXPECT_EQ(d->siblingIndex(), 1u);
    d->setSiblingIndex(0);
    EXPECT_EQ(names(p->children()), (std::vector<std::string>{"D", "C"}));

    // C is already a child of P, so this would close a loop.
    EXPECT_THROW(p->setParent(c), std::invalid_argument);
    EXPECT_THROW(p->setParent(p), std::invalid_argument);
    // An empty handle is a valid argument and makes the object a root, again keeping its world
    // position.
    c->setParent({});
    EXPECT_FALSE(c->parent());
    EXPECT_FLOAT_EQ(c->transform().position().x, 12.0f);

    auto gone = w.scene.createObject("Gone");
    w.scene.destroy(gone);
    w.runFrame(0.02f);
    // A stale handle is refused rather than treated like an empty one, so a dead parent cannot
    // silently turn an object into a root.
    EXPECT_THROW(c->setParent(gone), std::invalid_argument);
    EXPECT_THROW(w.scene.createObject("X", gone), std::invalid_argument);
}

TEST(SceneHierarchy, ReparentingUnderAnInactiveNodeDeactivatesInHierarchy) {
    engine::World w;
    auto off = w.scene.createObject("Off");
    off->setActive(false);
    auto o = w.scene.createObject("O");
    o->setParent(off);
    EXPECT_FALSE(o->activeInHierarchy());
    EXPECT_TRUE(o->activeSelf());
}

TEST(SceneLoad, ClearForLoadKeepsPersistentRoots) {
    engine::World w;
    auto keep = w.scene.createObject("Agreement");
    // Set on the root alone; the child below survives with it.
    keep->setPersistent(true);
    auto keptChild = w.scene.createObject("Panel", keep);
    auto drop = w.scene.createObject("Menu");
    w.scene.clearForLoad();
    // Running a frame completes any destroys left for its end before the handles are checked.
    w.runFrame(0.02f);
    EXPECT_TRUE(keep);
    EXPECT_TRUE(keptChild);
    EXPECT_FALSE(drop);
}

}  // namespace
