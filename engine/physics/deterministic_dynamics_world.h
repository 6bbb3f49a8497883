#pragma once

#include <btBulletDynamicsCommon.h>

namespace engine::detail {

/// Bullet's world with contacts solved in an order that depends only on each island itself.
/// Bullet sorts the contact manifolds by island with an unstable sort, so two manifolds of one
/// pair of objects (two feet of one runner on the ground) could swap places depending on every
/// other manifold in the world, and a sequential-impulse solve gives a different result in
/// another order: a runner's race would depend on who else runs. Here each island is solved on
/// its own, its manifolds ordered by the objects' broadphase ids (the newest objects first, as
/// Bullet's own order mostly had them: a body resting on an older one is solved before it) and
/// the compound child each touches.
class DeterministicDynamicsWorld : public btDiscreteDynamicsWorld {
  public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

  protected:
    void solveConstraints(btContactSolverInfo& solverInfo) override;
};

}  // namespace engine::detail
