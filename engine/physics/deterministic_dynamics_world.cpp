/*
 * Replaces Bullet's contact solve with one solver call per island, made after sorting that
 * island's manifolds by a key. The island manager builds the islands and calls back into
 * IslandSolver for each one it processes. Worlds with constraints, or with island splitting off,
 * take Bullet's own path instead.
 */
#include "engine/physics/deterministic_dynamics_world.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

namespace engine::detail {
namespace {

// An object without a broadphase proxy gets -1, which places it after real ids in the descending
// order.
int uidOf(const btCollisionObject* o) {
    const btBroadphaseProxy* p = o->getBroadphaseHandle();
    return p != nullptr ? p->m_uniqueId : -1;
}

/// What tells two manifolds of one island apart, whatever else is in the world: the two
/// objects, then the compound children and mesh parts their first contact names.
auto orderKey(const btPersistentManifold* m) {
    // Without contacts these stay -1, so such a manifold sorts after one of the same pair whose
    // first contact names child 0 or higher.
    int child0 = -1, child1 = -1, part0 = -1, part1 = -1;
    if (m->getNumContacts() > 0) {
        const btManifoldPoint& p = m->getContactPoint(0);
        child0 = p.m_index0;
        child1 = p.m_index1;
        part0 = p.m_partId0;
        part1 = p.m_partId1;
    }
    return std::make_tuple(uidOf(m->getBody0()), uidOf(m->getBody1()), child0, child1, part0,
                           part1);
}

class IslandSolver : public btSimulationIslandManager::IslandCallback {
  public:
    IslandSolver(btConstraintSolver& solver, btContactSolverInfo& info, btDispatcher& dispatcher,
                 btIDebugDraw* draw)
        : solver_(solver), info_(info), dispatcher_(dispatcher), draw_(draw) {}

    void processIsland(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                       int numManifolds, int) override {
        // Sorting a copy leaves the island manager's own array in its order.
        sorted_.assign(manifolds, manifolds + numManifolds);
        // Larger keys come first: (12, 3, 4, ...) precedes (12, 3, 2, ...), and both precede (9,
        // 3, ...). Manifolds with equal keys keep the order Bullet delivered them in.
        std::stable_sort(sorted_.begin(), sorted_.end(),
                         [](const btPersistentManifold* a, const btPersistentManifold* b) {
                             return orderKey(a) > orderKey(b);
                         });
        // The null pointer and 0 after the manifold count pass no constraints, which is correct
        // only because solveConstraints takes this path when the world has none.
        solver_.solveGroup(bodies, numBodies, sorted_.empty() ? nullptr : sorted_.data(),
                           numManifolds, nullptr, 0, info_, draw_, &dispatcher_);
    }

  private:
    btConstraintSolver& solver_;
    btContactSolverInfo& info_;
    btDispatcher& dispatcher_;
    btIDebugDraw* draw_;
    std::vector<btPersistentManifold*> sorted_;
};

}  // namespace

void DeterministicDynamicsWorld::solveConstraints(btContactSolverInfo& solverInfo) {
    if (getNumConstraints() > 0 || !m_islandManager->getSplitIslands()) {
        // Joints tie islands together in Bullet's own way; keep its solve for them.
        btDiscreteDynamicsWorld::solveConstraints(solverInfo);
        return;
    }
    // prepareSolve and allSolved bracket the whole set of islands, once per call, not once per
    // island.
    m_constraintSolver->prepareSolve(getCollisionWorld()->getNumCollisionObjects(),
                                     getCollisionWorld()->getDispatcher()->getNumManifolds());
    IslandSolver islands(*m_constraintSolver, solverInfo, *getCollisionWorld()->getDispatcher(),
                         getDebugDrawer());
    m_islandManager->buildAndProcessIslands(getCollisionWorld()->getDispatcher(),
                                            getCollisionWorld(), &islands);
    m_constraintSolver->allSolved(solverInfo, m_debugDrawer);
}

}  // namespace engine::detail
