/*
 * Runs one scene's rigid bodies and colliders through a Bullet world. Components register records,
 * and the Bullet objects behind them are built or updated by sync(), which runs at the start of
 * each step and each ray cast. A step then goes in a fixed order: sync, forces, Bullet's solver,
 * poses back to the Transforms, contact scan, callbacks, clean-up of old pairs. Non-trigger convex
 * colliders under a body become children of its compound shape; statics, triggers and meshes get a
 * collision object of their own. Records are reached again from Bullet through user pointers, so
 * they must outlive the objects that carry them.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <glm/geometric.hpp>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/services.h"
#include "engine/log/log.h"
#include "engine/physics/collision.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/deterministic_dynamics_world.h"
#include "engine/physics/physics_world_impl.h"

namespace engine {

using namespace detail;

namespace {

/// Rays with no length limit stop here (metres): far beyond the stadium, short enough that
/// the hit fraction keeps sub-millimetre precision.
constexpr float RAY_LENGTH_CAP = 2000.0f;
/// Bullet's default collision margin; small shapes get a smaller one.
constexpr float DEFAULT_MARGIN = 0.04f;
// Lower bound for box half extents and for sphere and capsule radii, so a zero size or a zero
// scale on one axis still yields a shape with some thickness.
constexpr float MIN_EXTENT = 1e-4f;

// Bullet treats a mass of zero as an immovable body, and forces are divided by the mass. Zero,
// negative, tiny, infinite and NaN masses therefore all become 1e-6.
float safeMass(float m) {
    return std::isfinite(m) && m >= 1e-6f ? m : 1e-6f;
}

// Gives (a, b) and (b, a) the same key, smaller first: 9 and 4 become {4, 9} either way. Lookups
// in the ignored pairs depend on this order.
PairKey orderedKey(std::uint64_t a, std::uint64_t b) {
    return a < b ? PairKey{a, b} : PairKey{b, a};
}

// Reads the record that updateShape stored on the shape. Shapes Bullet creates itself, such as the
// temporary triangle of a mesh contact, carry no pointer and give null.
ColliderRecord* shapeRecord(const btCollisionShape* s) {
    return s != nullptr ? static_cast<ColliderRecord*>(s->getUserPointer()) : nullptr;
}

// Compound children are filtered per collider pair here (ignored pairs, layers): a body-level
// filter would also drop the other colliders of the same bodies.
bool childPairAllowed(const btCollisionShape* s0, const btCollisionShape* s1) {
    ColliderRecord* a = shapeRecord(s0);
    ColliderRecord* b = shapeRecord(s1);
    // Bullet's compound callbacks are process-wide, so shapes can come from different worlds. The
    // filter only has a say when both records belong to the same world; otherwise the pair passes.
    if (a == nullptr || b == nullptr || a->world != b->world || a->world == nullptr)
        return true;
    return a->world->pairAllowed(*a, *b);
}

// Looks at the shape first, because for a compound child the collision object is the whole body
// and can't tell which collider was hit. In a mesh contact the shape is a temporary triangle
// without a record, so the object's own user pointer answers instead.
ColliderRecord* materialRecord(const btCollisionObjectWrapper* w) {
    if (ColliderRecord* r = shapeRecord(w->getCollisionShape()))
        return r;
    const btCollisionObject* o = w->getCollisionObject();
    if (o->getUserIndex() == OWNER_COLLIDER)
        return static_cast<ColliderRecord*>(o->getUserPointer());
    return nullptr;
}

// Per-collider friction and bounciness (Bullet keeps one per collision object): a contact
// combines its two colliders' frictions by the stronger of their rules, and takes the mean of
// their bounciness.
bool combineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                      const btCollisionObjectWrapper* w1, int, int) {
    const ColliderRecord* a = materialRecord(w0);
    const ColliderRecord* b = materialRecord(w1);
    const float f0 = a != nullptr ? a->friction : w0->getCollisionObject()->getFriction();
    const float f1 = b != nullptr ? b->friction : w1->getCollisionObject()->getFriction();
    const float r0 = a != nullptr ? a->bounciness : w0->getCollisionObject()->getRestitution();
    const float r1 = b != nullptr ? b->bounciness : w1->getCollisionObject()->getRestitution();
    const auto rule0 = a != nullptr ? a->frictionCombine : Collider::FrictionCombine::Average;
    const auto rule1 = b != nullptr ? b->frictionCombine : Collider::FrictionCombine::Average;
    // The larger enum value wins, so the order in which FrictionCombine declares its rules is
    // their order of strength. Reordering the enum would change how contacts feel.
    cp.m_combinedFriction = combineFriction(f0, f1, std::max(rule0, rule1));
    cp.m_combinedRestitution = (r0 + r1) * 0.5f;
    return true;
}

btTransform toBtTransform(const glm::quat& q, glm::vec3 p) {
    return btTransform(toBt(q), toBt(p));
}

// The center is an offset in the collider's own space, so it passes through the pose. A zero
// center skips that and returns the position exactly, without rounding.
glm::vec3 placedCenter(const Pose& p, glm::vec3 center) {
    if (center == glm::vec3(0.0f))
        return p.position;
    return p.pointAt(center);
}

Log* logOf(Scene& scene) {
    return scene.services().log;
}

// Whether an enabled component on `obj` takes the contact (most objects' components have only
// the no-op callbacks, and building the Collision for them is wasted).
bool anyReceiver(const GameObject& obj, bool trigger) {
    // Uses the same two conditions as the callback loops in dispatchEvents. If they drift apart,
    // events are either dropped here or built for nobody.
    for (std::size_t i = 0; i < obj.componentCount(); ++i) {
        const Component& c = obj.componentAt(i);
        if ((trigger ? c.receivesTriggers() : c.receivesCollisions()) && c.isActiveAndEnabled())
            return true;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Set-up and tear-down

PhysicsWorld::Impl::Impl(PhysicsWorld& o, Scene& s) : owner(o), scene(s) {
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<DeterministicDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                         solver.get(), config.get());
    // Gravity and forces are integrated by the facade (exact v += a × dt in float).
    world->setGravity(btVector3(0, 0, 0));
    // Static AABBs are updated when a static collider moves, not every step.
    world->setForceUpdateAllAabbs(false);
    // Makes this object the pair cache's filter, so needBroadphaseCollision decides which
    // overlapping proxies become pairs. The destructor takes it out again before the members are
    // torn down.
    world->getPairCache()->setOverlapFilterCallback(this);
    world->getSolverInfo().m_numIterations = owner.solverIterations;
    // These three hooks are globals in Bullet, shared by every world in the process. That is why
    // the functions hold no world of their own and find it, where needed, through the collider
    // records.
    gCompoundChildShapePairCallback = &childPairAllowed;
    gCompoundCompoundChildShapePairCallback = &childPairAllowed;
    gContactAddedCallback = &combineMaterials;
}

PhysicsWorld::Impl::~Impl() {
    // Objects leave the Bullet world before their records are freed, because the world keeps raw
    // pointers to them. Clearing world_ and record_ lets the surviving components register with
    // another world later.
    for (auto& c : colliders) {
        if (c->object != nullptr)
            world->removeCollisionObject(c->object.get());
        c->component->world_ = nullptr;
        c->component->record_ = nullptr;
    }
    for (auto& b : bodies) {
        if (b->inBullet)
            world->removeRigidBody(b->rb.get());
        RigidBody& r = *b->component;
        // Velocities live in Bullet while a body is registered. They are copied back to the
        // component here, and addBody reads them from there, so motion carries over to the next
        // registration.
        r.velocity_ = toGlm(b->rb->getLinearVelocity());
        r.angularVelocity_ = toGlm(b->rb->getAngularVelocity());
        r.world_ = nullptr;
        r.record_ = nullptr;
    }
    colliders.clear();
    bodies.clear();
    world->getPairCache()->setOverlapFilterCallback(nullptr);
}

PhysicsWorld::PhysicsWorld(Scene& scene) : impl_(std::make_unique<Impl>(*this, scene)) {
    // The first world made for a scene becomes its physics service; a later one leaves that entry
    // alone. Components that already belong to a world are likewise not taken over.
    if (scene.services().physics == nullptr)
        scene.services().physics = this;
    for (const Ref<RigidBody>& r : scene.findComponents<RigidBody>())
        if (r->isActiveAndEnabled() && r->world_ == nullptr)
            impl_->addBody(*r);
    for (const Ref<Collider>& c : scene.findComponents<Collider>())
        if (c->isActiveAndEnabled() && c->world_ == nullptr)
            impl_->addCollider(*c);
}

PhysicsWorld::~PhysicsWorld() {
    // The hook captures this, so it has to go before the object does. The loop is held by plain
    // pointer and must still exist here if the world was attached to it.
    if (impl_->loop != nullptr)
        impl_->loop->removeHook(impl_->hook);
    if (impl_->scene.services().physics == this)
        impl_->scene.services().physics = nullptr;
}

// Attaching again first removes the earlier hook, so a world is stepped by one loop at a time. The
// hook advances by the constant STEP, whatever the length of the frame.
void PhysicsWorld::attachTo(FrameLoop& loop) {
    if (impl_->loop != nullptr)
        impl_->loop->removeHook(impl_->hook);
    impl_->loop = &loop;
    impl_->hook = loop.addHook(FrameHook::PhysicsStep, [this] { step(STEP); });
}

void PhysicsWorld::step(float dt) {
    impl_->step(dt);
}

std::size_t PhysicsWorld::bodyCount() const {
    return impl_->bodies.size();
}
std::size_t PhysicsWorld::colliderCount() const {
    return impl_->colliders.size();
}
std::int64_t PhysicsWorld::stepCount() const {
    return impl_->steps;
}
double PhysicsWorld::bulletSeconds() const {
    return impl_->bulletSeconds;
}
Scene& PhysicsWorld::scene() const {
    return impl_->scene;
}

// ---------------------------------------------------------------------------------------------
// Components joining and leaving (the Bullet side is built lazily, at the next sync)

void PhysicsWorld::Impl::addBody(RigidBody& r) {
    auto rec = std::make_unique<BodyRecord>();
    rec->component = &r;
    rec->ref = r.selfRef<RigidBody>();
    // A body needs some shape from the start, and its compound is only built at the next sync. The
    // empty shape also serves later, whenever the body has no child colliders.
    rec->empty = std::make_unique<btEmptyShape>();
    // The inertia given here is a placeholder. rebuildBody runs before the body first enters the
    // Bullet world and makes applyBodyFields compute the real mass properties.
    btRigidBody::btRigidBodyConstructionInfo info(safeMass(r.mass), nullptr, rec->empty.get(),
                                                  btVector3(1, 1, 1));
    info.m_linearDamping = 0;
    info.m_angularDamping = 0;
    rec->rb = std::make_unique<btRigidBody>(info);
    btRigidBody& rb = *rec->rb;
    rb.setUserIndex(OWNER_BODY);
    rb.setUserPointer(rec.get());
    rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(btVector3(0, 0, 0));
    // Bullet calls combineMaterials for a contact when at least one of its two objects carries
    // this flag. Setting it on bodies is enough, as own objects such as ground colliders then need
    // no flag.
    rb.setCollisionFlags(rb.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    const Pose p = rec->pose.evaluate(r.object());
    const btTransform t = toBtTransform(p.rotation, p.position);
    rb.setWorldTransform(t);
    rb.setInterpolationWorldTransform(t);
    // Remembers the pose Bullet was given. syncBodyPose compares the Transform with it to tell a
    // move made by other code from the body's own motion.
    rec->written = p;
    rb.setLinearVelocity(toBt(r.velocity_));
    rb.setAngularVelocity(toBt(r.freezeRotation ? glm::vec3(0.0f) : r.angularVelocity_));
    r.world_ = &owner;
    r.record_ = rec.get();
    bodies.push_back(std::move(rec));
    // Colliders below it (static so far, or on an outer body) move over to it.
    for (auto& c : colliders)
        c->resolved = false;
    structureDirty = true;
}

void PhysicsWorld::Impl::removeBody(RigidBody& r) {
    auto it = std::find_if(bodies.begin(), bodies.end(),
                           [&](const auto& b) { return b->component == &r; });
    if (it == bodies.end())
        return;
    BodyRecord& b = **it;
    // Saved before the record goes, since it owns the Bullet body that holds the current
    // velocities. A body that is disabled and enabled again continues at the same speed.
    r.velocity_ = toGlm(b.rb->getLinearVelocity());
    r.angularVelocity_ = toGlm(b.rb->getAngularVelocity());
    if (b.inBullet)
        world->removeRigidBody(b.rb.get());
    b.inBullet = false;
    // Every collider of this body loses its link before the record is erased, as c->body would
    // dangle. Followers also give up their collision object. Child shapes stay with their collider
    // records, and the compound that refers to them goes with the body.
    for (auto& c : colliders) {
        if (c->body != &b)
            continue;
        if (c->mode == ColliderMode::Follower && c->object != nullptr) {
            world->removeCollisionObject(c->object.get());
            c->object.reset();
        }
        c->mode = ColliderMode::None;
        c->body = nullptr;
        c->childIndex = -1;
        c->placedValid = false;
    }
    // All colliders are looked at again, as those of the removed body may now belong to an outer
    // body or become static. resolveCollider returns early for the ones whose place did not
    // change.
    for (auto& c : colliders)
        c->resolved = false;
    r.world_ = nullptr;
    r.record_ = nullptr;
    bodies.erase(it);
    structureDirty = true;
}

void PhysicsWorld::Impl::addCollider(Collider& c) {
    auto rec = std::make_unique<ColliderRecord>();
    rec->component = &c;
    rec->ref = c.selfRef<Collider>();
    rec->key = keyOf(rec->ref);
    rec->world = this;
    rec->isTrigger = c.isTrigger;
    // Keeps the layer within 0..31 so it can index layerIgnore and be used as a shift count: layer
    // 33 becomes 1.
    rec->layer = c.layer & 31;
    rec->friction = usableFriction(c.friction);
    rec->frictionCombine = c.frictionCombine;
    rec->bounciness = c.bounciness;
    // Ignored pairs are kept by key and can exist while a collider is not registered, so the count
    // is rebuilt from the set. pairAllowed skips the set lookup when either count is zero; a count
    // that is too low would bring ignored contacts back.
    for (const PairKey& k : ignoredPairs)
        if (k.first == rec->key || k.second == rec->key)
            ++rec->ignoreCount;
    c.world_ = &owner;
    c.record_ = rec.get();
    byKey[rec->key] = rec.get();
    colliders.push_back(std::move(rec));
    structureDirty = true;
}

void PhysicsWorld::Impl::removeCollider(Collider& c) {
    auto it = std::find_if(colliders.begin(), colliders.end(),
                           [&](const auto& r) { return r->component == &c; });
    if (it == colliders.end())
        return;
    // Must come before the record is erased: it takes the object out of the world and hands a
    // child's shape to the body, whose compound still points at it until the rebuild.
    detachCollider(**it);
    byKey.erase((*it)->key);
    c.world_ = nullptr;
    c.record_ = nullptr;
    colliders.erase(it);
}

void PhysicsWorld::Impl::forgetCollider(std::uint64_t key) {
    for (auto it = ignoredPairs.begin(); it != ignoredPairs.end();) {
        if (it->first != key && it->second != key) {
            ++it;
            continue;
        }
        // The other half of each dropped pair keeps a count of its ignored pairs, so it goes down
        // by one if that collider is registered. The set and the counts have to change together.
        const std::uint64_t other = it->first == key ? it->second : it->first;
        if (auto f = byKey.find(other); f != byKey.end())
            --f->second->ignoreCount;
        it = ignoredPairs.erase(it);
    }
}

// ---------------------------------------------------------------------------------------------
// Structure: which body each collider belongs to, and how it is represented

void PhysicsWorld::Impl::resolveStructure() {
    structureDirty = false;
    for (auto& c : colliders)
        if (!c->resolved)
            resolveCollider(*c);
}

detail::BodyRecord* PhysicsWorld::Impl::nearestBody(const GameObject& o) const {
    // Walks from the object itself up through its parents, so the closest body wins. A RigidBody
    // without a record in this world, for example a disabled one, is passed over and an outer body
    // can take the collider.
    for (const GameObject* g = &o; g != nullptr; g = g->parentObject())
        for (std::size_t i = 0; i < g->componentCount(); ++i)
            if (auto* r = dynamic_cast<RigidBody*>(&g->componentAt(i)))
                if (r->record_ != nullptr && r->world_ == &owner)
                    return r->record_;
    return nullptr;
}

void PhysicsWorld::Impl::resolveCollider(ColliderRecord& c) {
    c.resolved = true;
    BodyRecord* body = nearestBody(c.component->object());
    // Bullet's triangle mesh shape can't be part of a dynamic compound, and its no-response flag
    // applies to a whole collision object. Meshes and triggers on a body therefore get their own
    // object that follows it.
    const bool ownObject = c.isTrigger || c.component->shapeDesc().kind == ShapeDesc::Kind::Mesh;
    const ColliderMode mode = body == nullptr
                                  ? ColliderMode::Static
                                  : (ownObject ? ColliderMode::Follower : ColliderMode::Child);
    // Nothing changed for this collider, so its object or child slot stays, and so do its cached
    // contacts in Bullet.
    if (body == c.body && mode == c.mode)
        return;
    detachCollider(c);
    c.body = body;
    c.mode = mode;
    if (mode == ColliderMode::Child) {
        body->children.push_back(&c);
        body->dirty = true;
    } else {
        buildOwnObject(c);
    }
}

void PhysicsWorld::Impl::detachCollider(ColliderRecord& c) {
    if (c.mode == ColliderMode::Child && c.body != nullptr) {
        // The slot is set to null instead of erased, so the child indices of its siblings, and
        // those in Bullet's existing contacts, still match until rebuildBody compacts the list.
        // Code that walks the children has to skip null.
        for (auto& child : c.body->children)
            if (child == &c)
                child = nullptr;
        // The compound still points at the shape until its rebuild.
        if (c.shape != nullptr)
            c.body->retiredShapes.push_back(std::move(c.shape));
        c.body->dirty = true;
    }
    if (c.object != nullptr) {
        world->removeCollisionObject(c.object.get());
        c.object.reset();
    }
    c.mode = ColliderMode::None;
    c.body = nullptr;
    c.childIndex = -1;
    c.placedValid = false;
}

namespace {

std::unique_ptr<btCollisionShape> makeConvex(const ShapeDesc& d, glm::vec3 s) {
    switch (d.kind) {
        case ShapeDesc::Kind::Box: {
            // Bullet wants half extents, and abs copes with negative sizes. For a size of 2 x 1 x
            // 0.04 the halves are 1, 0.5 and 0.02, so the margin is a quarter of 0.02, which is
            // 0.005, rather than 0.04.
            const glm::vec3 half = glm::max(glm::abs(d.size * s) * 0.5f, glm::vec3(MIN_EXTENT));
            auto box = std::make_unique<btBoxShape>(toBt(half));
            const float smallest = std::min({half.x, half.y, half.z});
            box->setMargin(std::min(DEFAULT_MARGIN, smallest * 0.25f));
            return box;
        }
        case ShapeDesc::Kind::Sphere: {
            // A sphere can't be stretched, so the largest scale factor counts: radius 0.5 under a
            // scale of (1, 2, 1) becomes 1.
            const float r = std::max(std::abs(d.radius) * std::max({s.x, s.y, s.z}), MIN_EXTENT);
            return std::make_unique<btSphereShape>(r);
        }
        case ShapeDesc::Kind::Capsule: {
            const int axis = d.direction;
            const float along = s[axis];
            const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
            const float r = std::max(std::abs(d.radius) * across, MIN_EXTENT);
            // The collider's height includes both round ends while Bullet takes only the part
            // between them. Height 2 and radius 0.5 along y under scale (1, 2, 1) give 2 * 2 - 2 *
            // 0.5 = 3. When the ends fill the whole height the result is 0, which is a sphere.
            const float cylinder = std::max(std::abs(d.height) * along - 2.0f * r, 0.0f);
            if (axis == 0)
                return std::make_unique<btCapsuleShapeX>(r, cylinder);
            if (axis == 2)
                return std::make_unique<btCapsuleShapeZ>(r, cylinder);
            return std::make_unique<btCapsuleShape>(r, cylinder);
        }
        case ShapeDesc::Kind::Mesh:
            break;
    }
    return nullptr;
}

}  // namespace

// Rebuilds the collider's shape if its description or scale differs from what was built last, and
// returns whether it did. A rebuild discards the own collision object, so the caller then has to
// call buildOwnObject, or mark the body dirty for a child.
bool PhysicsWorld::Impl::updateShape(ColliderRecord& c, glm::vec3 scale) {
    // A null shape also counts as current once the collider has been placed. Without the
    // placedValid test, an invalid mesh would be validated and logged again at every sync.
    if (c.shapeScale == scale && (c.shape != nullptr || c.placedValid) &&
        c.component->describes(c.desc))
        return false;
    ShapeDesc desc = c.component->shapeDesc();
    std::unique_ptr<btCollisionShape> shape;
    std::vector<btVector3> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    if (desc.kind == ShapeDesc::Kind::Mesh) {
        const CollisionMesh* mesh = desc.mesh.get();
        bool valid = mesh != nullptr && !mesh->indices.empty();
        if (valid) {
            try {
                mesh->validate();
            } catch (const std::invalid_argument& e) {
                valid = false;
                if (Log* log = logOf(scene))
                    log->error("MeshCollider on \"{}\" takes no part: {}",
                               c.component->object().name(), e.what());
            }
        }
        if (valid) {
            // The scale is baked into the vertices, so a change of scale means a new shape.
            // nearestTriangle and textureCoordinate read the same scaled copy.
            vertices.reserve(mesh->positions.size());
            for (glm::vec3 p : mesh->positions)
                vertices.push_back(toBt(p * scale));
            indices.assign(mesh->indices.begin(), mesh->indices.end());
            // Bullet does not copy these buffers, it keeps pointers into them. The stride is that
            // of btVector3, which is padded to four floats, not the three of glm::vec3.
            array = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(indices.size() / 3), indices.data(), 3 * sizeof(int),
                static_cast<int>(vertices.size()), &vertices[0][0], sizeof(btVector3));
            shape = std::make_unique<btBvhTriangleMeshShape>(array.get(), true);
        }
    } else {
        shape = makeConvex(desc, scale);
    }
    if (shape != nullptr)
        shape->setUserPointer(&c);
    if (c.mode == ColliderMode::Child && c.body != nullptr && c.shape != nullptr)
        c.body->retiredShapes.push_back(std::move(c.shape));
    // An own object keeps pointing at the old shape until the caller swaps it.
    std::unique_ptr<btCollisionShape> old = std::move(c.shape);
    std::unique_ptr<btTriangleIndexVertexArray> oldArray = std::move(c.meshArray);
    // The object goes first because it still refers to the old shape, which dies with the local
    // variable at the end of this function.
    if (c.object != nullptr) {
        world->removeCollisionObject(c.object.get());
        c.object.reset();
    }
    c.shape = std::move(shape);
    // Moving a vector hands over its heap buffer, so the pointers stored in the triangle array
    // stay valid. Copying the vectors here would leave Bullet reading freed memory.
    c.meshVertices = std::move(vertices);
    c.meshIndices = std::move(indices);
    c.meshArray = std::move(array);
    c.desc = std::move(desc);
    c.shapeScale = scale;
    return true;
}

void PhysicsWorld::Impl::buildOwnObject(ColliderRecord& c) {
    Pose p;
    btTransform t;
    if (c.mode == ColliderMode::Follower) {
        BodyRecord& b = *c.body;
        p = c.pose.evaluate(c.component->object(), &b.component->object(), b.written.scale);
        // A follower's pose is relative to its body, so the world transform is the body's times
        // the local one. The body's scale is already in the pose through written.scale, as a
        // btTransform used here has no scale.
        t = b.rb->getWorldTransform() *
            toBtTransform(p.rotation, placedCenter(p, c.component->center));
    } else {
        p = c.pose.evaluate(c.component->object());
        t = toBtTransform(p.rotation, placedCenter(p, c.component->center));
    }
    updateShape(c, glm::abs(p.scale));
    c.placed = t;
    c.placedFrom = c.component->center;
    // Set even when there is no shape. That is how updateShape knows that a null or rejected mesh
    // has been dealt with.
    c.placedValid = true;
    if (c.shape == nullptr)
        return;
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(c.shape.get());
    obj->setWorldTransform(t);
    obj->setInterpolationWorldTransform(t);
    obj->setUserIndex(OWNER_COLLIDER);
    obj->setUserPointer(&c);
    obj->setFriction(c.friction);
    obj->setRestitution(c.bounciness);
    int flags = c.mode == ColliderMode::Follower ? btCollisionObject::CF_KINEMATIC_OBJECT
                                                 : btCollisionObject::CF_STATIC_OBJECT;
    if (c.isTrigger)
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    obj->setCollisionFlags(flags);
    int group = GROUP_STATIC;
    int mask = MASK_STATIC;
    if (c.isTrigger && c.mode == ColliderMode::Follower) {
        group = GROUP_BODY_TRIGGER;
        mask = MASK_BODY_TRIGGER;
    } else if (c.isTrigger) {
        group = GROUP_STATIC_TRIGGER;
        mask = MASK_STATIC_TRIGGER;
    }
    // Like Bullet's static bodies: asleep, so resting bodies next to them stay asleep too.
    obj->setActivationState(
        c.mode == ColliderMode::Follower && c.body->rb->isActive() ? ACTIVE_TAG : ISLAND_SLEEPING);
    world->addCollisionObject(obj.get(), group, mask);
    c.object = std::move(obj);
}

void PhysicsWorld::Impl::rebuildBody(BodyRecord& b) {
    // Removes the slots detachCollider emptied. The indices handed out below must equal the
    // positions in this list, because resolveContact uses Bullet's child index to look up the
    // collider.
    b.children.erase(std::remove(b.children.begin(), b.children.end(), nullptr), b.children.end());
    const bool wasIn = b.inBullet;
    if (wasIn)
        removeFromBullet(b);
    std::unique_ptr<btCompoundShape> compound;
    if (!b.children.empty()) {
        // No AABB tree: a body has a handful of children, a plain loop is cheaper.
        compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.children.size()));
        for (std::size_t i = 0; i < b.children.size(); ++i) {
            ColliderRecord& c = *b.children[i];
            c.childIndex = static_cast<int>(i);
            compound->addChildShape(c.placed, c.shape.get());
        }
        b.rb->setCollisionShape(compound.get());
    } else {
        b.rb->setCollisionShape(b.empty.get());
    }
    // The order matters: the body already points at its new shape, so the old compound can go, and
    // only after that the retired child shapes it referred to.
    b.compound = std::move(compound);
    b.retiredShapes.clear();
    b.dirty = false;
    // safeMass never returns a negative value, so -1 always differs and applyBodyFields recomputes
    // the inertia from the new compound. It has to run before addToBullet, which picks the groups
    // from the kinematic flag.
    b.mass = -1.0f;  // mass properties follow the new shape
    applyBodyFields(b);
    addToBullet(b);
}

void PhysicsWorld::Impl::addToBullet(BodyRecord& b) {
    if (b.inBullet)
        return;
    int group = b.kinematic ? GROUP_KINEMATIC : GROUP_DYNAMIC;
    int mask = b.kinematic ? MASK_KINEMATIC : MASK_DYNAMIC;
    // A body without child colliders is still simulated but collides with nothing. The ray
    // callback also skips it by its zero mask.
    if (b.compound == nullptr)
        group = mask = 0;
    world->addRigidBody(b.rb.get(), group, mask);
    b.inBullet = true;
}

void PhysicsWorld::Impl::removeFromBullet(BodyRecord& b) {
    if (!b.inBullet)
        return;
    world->removeRigidBody(b.rb.get());
    b.inBullet = false;
}

// ---------------------------------------------------------------------------------------------
// Per step: fields and poses

void PhysicsWorld::Impl::applyBodyFields(BodyRecord& b) {
    RigidBody& r = *b.component;
    btRigidBody& rb = *b.rb;
    const float m = safeMass(r.mass);
    if (m != b.mass || r.isKinematic != b.kinematic || r.freezeRotation != b.freeze) {
        // Bullet takes the collision group and mask when a body is added, so a switch between
        // kinematic and dynamic needs the body out and in again. During rebuildBody it is already
        // out, and the caller adds it.
        const bool regroup = r.isKinematic != b.kinematic && b.inBullet;
        if (regroup)
            removeFromBullet(b);
        b.mass = m;
        b.kinematic = r.isKinematic;
        b.freeze = r.freezeRotation;
        int flags = rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        if (b.kinematic) {
            rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            // Bullet moves a kinematic body by its pose alone, so it gets zero mass and no
            // velocity, and it must not fall asleep or its moves would go unnoticed.
            rb.setMassProps(0, btVector3(0, 0, 0));
            rb.setLinearVelocity(btVector3(0, 0, 0));
            rb.setAngularVelocity(btVector3(0, 0, 0));
            rb.forceActivationState(DISABLE_DEACTIVATION);
        } else {
            rb.setCollisionFlags(flags);
            btVector3 inertia(0, 0, 0);
            if (!b.freeze) {
                if (b.compound != nullptr)
                    b.compound->calculateLocalInertia(m, inertia);
                else
                    inertia = btVector3(m, m, m) / 6;  // a unit cube's
            }
            rb.setMassProps(m, inertia);
            rb.setAngularFactor(b.freeze ? 0.0f : 1.0f);
            if (b.freeze)
                rb.setAngularVelocity(btVector3(0, 0, 0));
            // Storing the opposite value makes the next test see a change. A body that was
            // kinematic has sleeping disabled, and this is what puts its real setting back.
            b.canSleep = !r.canSleep;  // re-apply the activation state below
        }
        rb.updateInertiaTensor();
        if (regroup)
            addToBullet(b);
    }
    if (!b.kinematic && r.canSleep != b.canSleep) {
        b.canSleep = r.canSleep;
        if (b.canSleep)
            rb.forceActivationState(ACTIVE_TAG);
        else
            rb.forceActivationState(DISABLE_DEACTIVATION);
        rb.setDeactivationTime(0);
    }
    if (r.sleepVelocity != b.sleepVelocity || r.sleepAngularVelocity != b.sleepAngularVelocity) {
        b.sleepVelocity = r.sleepVelocity;
        b.sleepAngularVelocity = r.sleepAngularVelocity;
        rb.setSleepingThresholds(b.sleepVelocity, b.sleepAngularVelocity);
    }
}

// Carries moves made by code into Bullet. A requested target comes first, then a Transform that
// differs from the last written pose; otherwise Bullet's own pose stands. With forQuery the
// bounding box is refreshed at once, because no step follows that would do it before the ray is
// cast.
void PhysicsWorld::Impl::syncBodyPose(BodyRecord& b, bool forQuery) {
    btRigidBody& rb = *b.rb;
    const Pose p = b.pose.evaluate(b.component->object());
    if (b.hasTargetPosition || b.hasTargetRotation) {
        // A target may set only the position or only the rotation; the other half is taken from
        // the Transform.
        const glm::vec3 pos = b.hasTargetPosition ? b.targetPosition : p.position;
        const glm::quat rot = b.hasTargetRotation ? b.targetRotation : p.rotation;
        const btTransform t = toBtTransform(rot, pos);
        rb.setWorldTransform(t);
        // A kinematic body sweeps there: Bullet derives its velocity from the last pose.
        if (!b.kinematic)
            rb.setInterpolationWorldTransform(t);
        b.hasTargetPosition = b.hasTargetRotation = false;
        rb.activate();
        if (b.inBullet && forQuery)
            world->updateSingleAabb(&rb);
    } else if (!samePlacement(p, b.written)) {
        const btTransform t = toBtTransform(p.rotation, p.position);
        rb.setWorldTransform(t);
        rb.setInterpolationWorldTransform(t);
        rb.activate();
        if (b.inBullet && forQuery)
            world->updateSingleAabb(&rb);
    } else if (b.freeze) {
        // Code owns the rotation: restate it so Bullet's re-orthonormalising never drifts it.
        rb.getWorldTransform().setRotation(toBt(p.rotation));
    }
    // This is the pose read from the Transform, not the target. The next sync then sees no outside
    // move, and writeBack brings the target to the Transform after the step.
    b.written = p;
}

void PhysicsWorld::Impl::syncChildren(BodyRecord& b, bool forQuery) {
    const GameObject& bodyObject = b.component->object();
    const std::uint64_t hierarchy = scene.hierarchyVersion();
    bool moved = false;
    for (ColliderRecord* c : b.children) {
        if (c == nullptr)
            continue;
        // A pushed pose is the chain's pose as it stands; the cache no longer knows what
        // was placed, so it composes afresh when it is asked again.
        const bool pushed = c->pushedFor == steps && c->pushedFrame == &bodyObject &&
                            c->pushedHierarchy == hierarchy && c->pushedScale == b.written.scale;
        if (pushed)
            c->pose.forget();
        const Pose& rel =
            pushed ? c->pushed
                   : c->pose.evaluate(c->component->object(), &bodyObject, b.written.scale);
        if (updateShape(*c, glm::abs(rel.scale)))
            b.dirty = true;
        const glm::vec3 center = c->component->center;
        // Cheap way out for a collider that has not moved within its body. A pushed pose bypasses
        // the cache, so it goes on to the comparison of transforms below.
        if (c->placedValid && !pushed && !c->pose.changed() && center == c->placedFrom)
            continue;
        const btTransform t = toBtTransform(rel.rotation, placedCenter(rel, center));
        c->placedFrom = center;
        if (c->placedValid && t == c->placed)
            continue;
        c->placed = t;
        c->placedValid = true;
        moved = true;
        // With a rebuild pending, the child indices may be out of date and the compound is
        // replaced anyway, so only the stored placement changes. Otherwise the child moves in
        // place, and its bounds are recalculated once after the loop.
        if (!b.dirty && b.compound != nullptr && c->childIndex >= 0)
            b.compound->updateChildTransform(c->childIndex, t, false);
    }
    if (b.dirty) {
        rebuildBody(b);
    } else if (moved && b.compound != nullptr) {
        b.compound->recalculateLocalAabb();
        // A pose that moves a collider wakes its body (a sleeping body would not see it).
        b.rb->activate();
        if (forQuery && b.inBullet)
            world->updateSingleAabb(b.rb.get());
    }
}

void PhysicsWorld::Impl::syncStatic(ColliderRecord& c) {
    const Pose& p = c.pose.evaluate(c.component->object());
    // A collider with a null mesh has no object and comes through here at every sync.
    // buildOwnObject then stops early, and as soon as a usable mesh is assigned the object
    // appears.
    if (updateShape(c, glm::abs(p.scale)) || c.object == nullptr) {
        buildOwnObject(c);
        return;
    }
    const glm::vec3 center = c.component->center;
    // Two stages keep resting statics cheap: the pose cache reports no change, or the new
    // transform turns out equal to the placed one. Only a real move reaches Bullet and its
    // bounding boxes.
    if (!c.pose.changed() && center == c.placedFrom)
        return;
    const btTransform t = toBtTransform(p.rotation, placedCenter(p, center));
    c.placedFrom = center;
    if (t == c.placed)
        return;
    c.placed = t;
    c.object->setWorldTransform(t);
    c.object->setInterpolationWorldTransform(t);
    world->updateSingleAabb(c.object.get());
}

void PhysicsWorld::Impl::syncFollower(ColliderRecord& c) {
    BodyRecord& b = *c.body;
    const Pose& rel =
        c.pose.evaluate(c.component->object(), &b.component->object(), b.written.scale);
    if (updateShape(c, glm::abs(rel.scale)) || c.object == nullptr) {
        buildOwnObject(c);
        return;
    }
    const btTransform t = b.rb->getWorldTransform() *
                          toBtTransform(rel.rotation, placedCenter(rel, c.component->center));
    // A follower sleeps and wakes with its body. Left active beside a sleeping body, it would keep
    // its contacts being processed.
    const int state = b.rb->isActive() ? ACTIVE_TAG : ISLAND_SLEEPING;
    if (c.object->getActivationState() != state)
        c.object->forceActivationState(state);
    if (t == c.placed)
        return;
    c.placed = t;
    c.object->setWorldTransform(t);
    c.object->setInterpolationWorldTransform(t);
    world->updateSingleAabb(c.object.get());
}

void PhysicsWorld::Impl::syncColliderFields(ColliderRecord& c) {
    const Collider& k = *c.component;
    if (k.isTrigger != c.isTrigger) {
        c.isTrigger = k.isTrigger;
        // Rebuilt as a trigger object or a compound child.
        detachCollider(c);
        c.resolved = false;
        structureDirty = true;
    }
    if ((k.layer & 31) != c.layer) {
        c.layer = k.layer & 31;
        // Bullet asks the pair filter only when a proxy starts to overlap another. Re-inserting
        // the proxy makes existing overlaps pass the filter again with the new layer.
        if (btCollisionObject* o = bulletObject(c); o != nullptr && o->getBroadphaseHandle())
            world->refreshBroadphaseProxy(o);
    }
    c.frictionCombine = k.frictionCombine;
    if (usableFriction(k.friction) != c.friction || k.bounciness != c.bounciness) {
        c.friction = usableFriction(k.friction);
        c.bounciness = k.bounciness;
        if (c.object != nullptr) {
            c.object->setFriction(c.friction);
            c.object->setRestitution(c.bounciness);
        }
    }
}

// Brings Bullet in line with the components: first the fields, which may mark the structure dirty,
// then the structure, then bodies with their children, and last the own objects. Followers have to
// come after the bodies since they are placed from the body's transform and scale.
void PhysicsWorld::Impl::sync(bool forQuery) {
    for (auto& c : colliders)
        syncColliderFields(*c);
    if (structureDirty)
        resolveStructure();
    for (auto& b : bodies) {
        applyBodyFields(*b);
        syncBodyPose(*b, forQuery);
        syncChildren(*b, forQuery);
        // A new body without colliders is never dirty, so syncChildren does not add it. This gives
        // it its empty shape and first mass properties.
        if (!b->inBullet)
            rebuildBody(*b);
    }
    for (auto& c : colliders) {
        if (c->mode == ColliderMode::Static)
            syncStatic(*c);
        else if (c->mode == ColliderMode::Follower)
            syncFollower(*c);
    }
}

void PhysicsWorld::Impl::applyForces(BodyRecord& b, float dt) {
    RigidBody& r = *b.component;
    btRigidBody& rb = *b.rb;
    const bool pushed =
        r.pendingForce_ != glm::vec3(0.0f) || r.pendingAcceleration_ != glm::vec3(0.0f) ||
        r.pendingTorque_ != glm::vec3(0.0f) || r.pendingAngularAcceleration_ != glm::vec3(0.0f);
    // A sleeping body gets no gravity, or its speed would build up at rest. Any pending force,
    // acceleration or torque wakes it first.
    if (!b.kinematic && (rb.isActive() || pushed)) {
        if (pushed)
            rb.activate();
        // Example: a force of 10 on mass 2 plus an acceleration of 1 gives 6 along that axis, and
        // with dt 0.02 the velocity grows by 0.12. Drag then scales the result: 0.5 multiplies it
        // by 1 - 0.5 * 0.02 = 0.99. The floor at zero stops strong drag from reversing the motion.
        glm::vec3 a = r.pendingForce_ / b.mass + r.pendingAcceleration_;
        if (r.useGravity)
            a += owner.gravity;
        glm::vec3 v = toGlm(rb.getLinearVelocity()) + a * dt;
        if (r.drag > 0.0f)
            v *= std::max(0.0f, 1.0f - r.drag * dt);
        rb.setLinearVelocity(toBt(v));
        if (!b.freeze) {
            glm::vec3 w = toGlm(rb.getAngularVelocity()) + r.pendingAngularAcceleration_ * dt;
            if (r.angularDrag > 0.0f)
                w *= std::max(0.0f, 1.0f - r.angularDrag * dt);
            rb.setAngularVelocity(toBt(w));
            // Torque goes through Bullet because it needs the world inertia tensor; the angular
            // acceleration above does not depend on mass and is added directly.
            if (r.pendingTorque_ != glm::vec3(0.0f))
                rb.applyTorque(toBt(r.pendingTorque_));
        }
    }
    // Pending values last for one step. They are cleared for kinematic bodies too, so nothing
    // saved up is released when the body becomes dynamic.
    r.pendingForce_ = r.pendingAcceleration_ = glm::vec3(0.0f);
    r.pendingTorque_ = r.pendingAngularAcceleration_ = glm::vec3(0.0f);
}

void PhysicsWorld::Impl::writeBack(BodyRecord& b) {
    btRigidBody& rb = *b.rb;
    if (!b.inBullet || !rb.isActive())
        return;
    GameObject& o = b.component->object();
    Transform& tr = o.transform();
    const btTransform& t = rb.getWorldTransform();
    const glm::vec3 pos = toGlm(t.getOrigin());
    const GameObject* parent = o.parentObject();
    if (parent == nullptr) {
        tr.localPosition = pos;
        if (!b.freeze)
            tr.localRotation = toGlm(t.getRotation());
    } else {
        b.pose.evaluate(o);
        const Pose pp = b.pose.parentPose();
        const glm::quat inv = glm::inverse(pp.rotation);
        // Undoes the parent's transform in reverse order: position, rotation, scale. With an
        // unrotated parent at x = 10 and scale 2, a body at x = 14 gets the local x (14 - 10) / 2
        // = 2. An axis with zero scale is not divided.
        glm::vec3 local = inv * (pos - pp.position);
        for (int i = 0; i < 3; ++i)
            if (pp.scale[i] != 0.0f)
                local[i] /= pp.scale[i];
        tr.localPosition = local;
        if (!b.freeze)
            tr.localRotation = glm::normalize(inv * toGlm(t.getRotation()));
    }
    // Evaluated again from the new local values rather than copied from Bullet. The rounding of
    // the conversion is then part of the stored pose, and the next sync does not take it for a
    // move by other code.
    b.written = b.pose.evaluate(o);
}

// ---------------------------------------------------------------------------------------------
// The step

void PhysicsWorld::Impl::step(float dt) {
    // Callbacks run inside the step while the event list points into the pair table, so a nested
    // step would change both under the loop. The catch block resets the flag, and a callback that
    // throws does not block later steps.
    if (stepping)
        throw std::logic_error("PhysicsWorld::step called from inside a physics callback");
    // Written as a negated comparison so that NaN is refused too. Zero, negative and infinite
    // times return without counting a step.
    if (!(dt > 0.0f) || !std::isfinite(dt))
        return;
    stepping = true;
    try {
        sync(false);
        for (auto& b : bodies)
            applyForces(*b, dt);
        world->getSolverInfo().m_numIterations = std::max(1, owner.solverIterations);
        const auto bulletStart = std::chrono::steady_clock::now();
        // Zero sub-steps makes Bullet advance exactly once by dt, without collecting leftover time
        // or interpolating poses.
        world->stepSimulation(dt, 0, dt);
        bulletSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - bulletStart).count();
        for (auto& b : bodies)
            writeBack(*b);
        scanContacts();
        // Raised before the callbacks, so poses pushed for the finished step no longer match. A
        // pose pushed from a callback under the new number applies to the next step.
        ++steps;
        dispatchEvents();
        dropUntouchedPairs();
    } catch (...) {
        stepping = false;
        throw;
    }
    stepping = false;
}

detail::BodyRecord* PhysicsWorld::Impl::bodyOf(const btCollisionObject* o) const {
    if (o->getUserIndex() == OWNER_BODY)
        return static_cast<BodyRecord*>(o->getUserPointer());
    if (o->getUserIndex() == OWNER_COLLIDER)
        return static_cast<ColliderRecord*>(o->getUserPointer())->body;
    return nullptr;
}

detail::ColliderRecord* PhysicsWorld::Impl::resolveContact(const btCollisionObject* o,
                                                           int index) const {
    if (o->getUserIndex() == OWNER_COLLIDER)
        return static_cast<ColliderRecord*>(o->getUserPointer());
    if (o->getUserIndex() == OWNER_BODY) {
        const auto* b = static_cast<const BodyRecord*>(o->getUserPointer());
        // For a body the index is the child's place in the compound. The result can be null for a
        // slot emptied since the last rebuild, and callers have to check for it.
        if (index >= 0 && static_cast<std::size_t>(index) < b->children.size())
            return b->children[static_cast<std::size_t>(index)];
    }
    return nullptr;
}

bool PhysicsWorld::Impl::pairAllowed(const ColliderRecord& a, const ColliderRecord& b) const {
    // Each layer has a 32-bit mask of the layers it ignores. If layers 3 and 5 ignore each other,
    // bit 5 is set in entry 3 and bit 3 in entry 5, so the order of a and b does not matter.
    if ((layerIgnore[static_cast<std::size_t>(a.layer)] >> b.layer) & 1u)
        return false;
    if (a.ignoreCount > 0 && b.ignoreCount > 0 && ignoredPairs.count(orderedKey(a.key, b.key)))
        return false;
    return true;
}

bool PhysicsWorld::Impl::needBroadphaseCollision(btBroadphaseProxy* p0,
                                                 btBroadphaseProxy* p1) const {
    // Both sides have to accept each other: the group of each proxy must appear in the mask of the
    // other. Bodies without colliders have zero in both and fail here.
    if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0 ||
        (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0)
        return false;
    const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    const BodyRecord* b0 = bodyOf(o0);
    if (b0 != nullptr && b0 == bodyOf(o1))
        return false;  // a body's triggers and meshes never meet the body itself
    // Only two own objects can be judged here, as each stands for one collider. As soon as a
    // body's compound is involved the pair passes, and childPairAllowed and scanContacts filter it
    // per child.
    if (o0->getUserIndex() == OWNER_COLLIDER && o1->getUserIndex() == OWNER_COLLIDER)
        return pairAllowed(*static_cast<const ColliderRecord*>(o0->getUserPointer()),
                           *static_cast<const ColliderRecord*>(o1->getUserPointer()));
    return true;
}

void PhysicsWorld::Impl::scanContacts() {
    ++scans;
    // Last step's list becomes touchingBefore, from which dispatchEvents finds the pairs that
    // ended. The swap also reuses the memory of the older list.
    std::swap(touching, touchingBefore);
    touching.clear();
    const float offset = owner.contactOffset;
    const int manifolds = dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0)
            continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        // A trigger counts only real overlap; colliders touch within the contact offset.
        const bool trigger = !o0->hasContactResponse() || !o1->hasContactResponse();
        const float limit = trigger ? 0.0f : offset;
        // The points of one manifold almost always belong to one collider pair: resolve and
        // look it up once per run of equal child indices.
        int last0 = -2, last1 = -2;
        std::size_t slot = 0;
        bool usable = false, swapped = false;
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            if (pt.getDistance() > limit)
                continue;
            if (pt.m_index0 != last0 || pt.m_index1 != last1) {
                last0 = pt.m_index0;
                last1 = pt.m_index1;
                usable = false;
                ColliderRecord* c0 = resolveContact(o0, pt.m_index0);
                ColliderRecord* c1 = resolveContact(o1, pt.m_index1);
                if (c0 == nullptr || c1 == nullptr || c0 == c1 || !pairAllowed(*c0, *c1))
                    continue;
                usable = true;
                // Pairs are stored with the smaller key as A. When Bullet reports them the other
                // way round, the normal is negated below so that it still points from B towards A.
                swapped = c1->key < c0->key;
                if (swapped)
                    std::swap(c0, c1);
                slot = pairSlot(*c0, *c1);
            }
            if (!usable)
                continue;
            PairContact& p = pairs[slot];
            const glm::vec3 normalOnB =
                swapped ? -toGlm(pt.m_normalWorldOnB) : toGlm(pt.m_normalWorldOnB);
            // Keeps the deepest point of the pair over all its manifolds, while count covers every
            // point within the limit. Separations of -0.01 and -0.03 leave the point at -0.03 and
            // a count of 2.
            if (p.count == 0 || pt.getDistance() < p.separation) {
                p.point =
                    (toGlm(pt.getPositionWorldOnA()) + toGlm(pt.getPositionWorldOnB())) * 0.5f;
                p.normalOnB = normalOnB;
                p.separation = pt.getDistance();
            }
            ++p.count;
        }
    }
}

// Returns the pair's slot and resets its per-step data the first time a scan meets it. Expects c0
// to have the smaller key. It can grow the pairs vector, so callers should hold the slot rather
// than a reference across calls.
std::size_t PhysicsWorld::Impl::pairSlot(const ColliderRecord& c0, const ColliderRecord& c1) {
    const auto [slot, fresh] = pairIndex.insert(PairKey{c0.key, c1.key}, pairs.size());
    if (fresh) {
        PairContact& p = pairs.emplace_back();
        p.keyA = c0.key;
        p.keyB = c1.key;
        p.a = c0.ref;
        p.b = c1.ref;
        p.objectA = c0.component->gameObject();
        p.objectB = c1.component->gameObject();
    }
    PairContact& p = pairs[slot];
    if (p.touched == scans)
        return slot;
    // First found in this scan: what the last scan saw of it, then this step's state.
    p.touchedBefore = p.touched == scans - 1;
    p.triggerBefore = p.trigger;
    p.touched = scans;
    touching.push_back(slot);
    p.bodyA = c0.body != nullptr ? c0.body->ref : Ref<RigidBody>();
    p.bodyB = c1.body != nullptr ? c1.body->ref : Ref<RigidBody>();
    p.tagA = c0.component->object().tag();
    p.tagB = c1.component->object().tag();
    p.trigger = c0.isTrigger || c1.isTrigger;
    // Read after the solver has run, so these are the velocities that come out of the contact.
    // Colliders without a body count as standing still.
    p.velocityA = c0.body != nullptr ? toGlm(c0.body->rb->getLinearVelocity()) : glm::vec3(0.0f);
    p.velocityB = c1.body != nullptr ? toGlm(c1.body->rb->getLinearVelocity()) : glm::vec3(0.0f);
    p.count = 0;
    return slot;
}

void PhysicsWorld::Impl::dropUntouchedPairs() {
    // The table holds this scan's pairs and the last one's; past twice that (and a floor, so
    // small scenes never bother) the pairs that stopped touching go.
    if (pairs.size() <= 2 * touching.size() + 64)
        return;
    std::vector<PairContact> kept;
    kept.reserve(touching.size());
    pairIndex.clear();
    for (std::size_t& slot : touching) {
        kept.push_back(std::move(pairs[slot]));
        // The loop variable is a reference, so touching itself gets the new slot numbers. The next
        // scan uses that list as touchingBefore, and old numbers would then point at the wrong
        // pairs.
        slot = kept.size() - 1;
        pairIndex.insert(PairKey{kept.back().keyA, kept.back().keyB}, slot);
    }
    pairs = std::move(kept);
}

void PhysicsWorld::Impl::dispatchEvents() {
    // The pair lists are final before any callback runs; callbacks only affect the next step.
    std::vector<ContactEvent>& events = eventBuffer;
    // Exits are queued before enters and stays. The events hold pointers into pairs, which stays
    // untouched until every callback has returned.
    events.clear();
    // A pair that turned from collision to trigger (or back) ends as one and begins as the other.
    for (const std::size_t slot : touchingBefore) {
        const PairContact& p = pairs[slot];
        const bool touchesNow = p.touched == scans;
        // Looks at what the pair was in the last scan: triggerBefore if it was seen again,
        // otherwise trigger, which still holds the old value. Pairs that were triggers are
        // skipped, so leaving a trigger sends no event.
        if (touchesNow ? p.triggerBefore : p.trigger)
            continue;
        if (!touchesNow || p.trigger)
            events.push_back({EventKind::Exit, &p});
    }
    for (const std::size_t slot : touching) {
        const PairContact& p = pairs[slot];
        const bool was = p.touchedBefore && p.triggerBefore == p.trigger;
        if (p.trigger) {
            if (!was)
                events.push_back({EventKind::TriggerEnter, &p});
        } else {
            events.push_back({was ? EventKind::Stay : EventKind::Enter, &p});
        }
    }

    for (const ContactEvent& e : events) {
        for (int side = 0; side < 2; ++side) {
            const PairContact& p = *e.pair;
            const bool isA = side == 0;
            Collider* self = (isA ? p.a : p.b).get();
            // An earlier callback may have destroyed, disabled or moved this collider out of the
            // world, so its registration is checked again for every event and side.
            if (self == nullptr || self->world_ != &owner || self->record_ == nullptr)
                continue;
            GameObject& obj = self->object();
            const bool trigger = e.kind == EventKind::TriggerEnter;
            if (!obj.activeInHierarchy() || !anyReceiver(obj, trigger))
                continue;
            if (trigger) {
                Collider* other = (isA ? p.b : p.a).get();
                // onTriggerEnter takes a reference, so the other collider has to exist still.
                // Collision events pass Refs and are delivered even if the other side is gone.
                if (other == nullptr)
                    continue;
                // The count is read again on each pass, since a callback can add or remove
                // components on this object.
                for (std::size_t i = 0; i < obj.componentCount(); ++i) {
                    Component& comp = obj.componentAt(i);
                    if (comp.receivesTriggers() && comp.isActiveAndEnabled())
                        comp.onTriggerEnter(*other);
                }
                continue;
            }
            Collision col;
            col.collider = isA ? p.b : p.a;
            col.gameObject = isA ? p.objectB : p.objectA;
            col.rigidbody = isA ? p.bodyB : p.bodyA;
            col.thisCollider = isA ? p.a : p.b;
            col.otherTag = isA ? p.tagB : p.tagA;
            if (e.kind != EventKind::Exit) {
                col.point = p.point;
                // Seen from the receiving side, the normal points towards its own collider and the
                // relative velocity is its own minus the other's. With A at 5 and B at 2 along an
                // axis, A gets 3 and B gets -3. An exit leaves these fields at their defaults.
                col.normal = isA ? p.normalOnB : -p.normalOnB;
                col.separation = p.separation;
                col.relativeVelocity = isA ? p.velocityA - p.velocityB : p.velocityB - p.velocityA;
                col.contactCount = p.count;
            }
            for (std::size_t i = 0; i < obj.componentCount(); ++i) {
                Component& comp = obj.componentAt(i);
                if (!comp.receivesCollisions() || !comp.isActiveAndEnabled())
                    continue;
                if (e.kind == EventKind::Enter)
                    comp.onCollisionEnter(col);
                else if (e.kind == EventKind::Stay)
                    comp.onCollisionStay(col);
                else
                    comp.onCollisionExit(col);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Ignoring pairs and layers

btCollisionObject* PhysicsWorld::Impl::bulletObject(const ColliderRecord& c) const {
    if (c.object != nullptr)
        return c.object.get();
    if (c.mode == ColliderMode::Child && c.body != nullptr && c.body->inBullet)
        return c.body->rb.get();
    return nullptr;
}

// Makes a change in the ignored pairs effective for colliders that already overlap. Pass refilter
// when the pair may collide again. Two own objects form a broadphase pair of their own; with a
// compound involved, the pair is shared with sibling colliders and only its contacts are cleared.
void PhysicsWorld::Impl::dropPairContacts(ColliderRecord& a, ColliderRecord& b, bool refilter) {
    btCollisionObject* oa = bulletObject(a);
    btCollisionObject* ob = bulletObject(b);
    if (oa == nullptr || ob == nullptr || oa == ob || oa->getBroadphaseHandle() == nullptr ||
        ob->getBroadphaseHandle() == nullptr)
        return;
    btOverlappingPairCache* cache = world->getPairCache();
    const bool single = a.object != nullptr && b.object != nullptr;
    if (single && refilter) {
        // A pair the filter refused is only found again when a proxy is re-inserted.
        world->refreshBroadphaseProxy(oa);
        return;
    }
    btBroadphasePair* pair = cache->findPair(oa->getBroadphaseHandle(), ob->getBroadphaseHandle());
    if (pair == nullptr)
        return;
    if (single)
        cache->removeOverlappingPair(oa->getBroadphaseHandle(), ob->getBroadphaseHandle(),
                                     dispatcher.get());
    else
        cache->cleanOverlappingPair(*pair, dispatcher.get());  // child manifolds rebuilt, filtered
}

void PhysicsWorld::Impl::dropAllPairs() {
    // A layer rule can affect any object, so each proxy is re-inserted and its overlaps are
    // filtered and found anew. This costs a pass over the whole world, and ignoreLayerCollision
    // avoids it when nothing changed.
    btCollisionObjectArray& objects = world->getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i)
        if (objects[i]->getBroadphaseHandle() != nullptr)
            world->refreshBroadphaseProxy(objects[i]);
}

void PhysicsWorld::ignoreCollision(Ref<Collider> a, Ref<Collider> b, bool ignore) {
    if (a.get() == nullptr || b.get() == nullptr || a == b)
        return;
    const PairKey key = orderedKey(keyOf(a), keyOf(b));
    auto& im = *impl_;
    // Ignoring a pair twice, or releasing one that was not ignored, ends here. The counts below
    // therefore change exactly once for each real change of the set.
    if (ignore ? !im.ignoredPairs.insert(key).second : im.ignoredPairs.erase(key) == 0)
        return;
    ColliderRecord* ra = a->record_;
    ColliderRecord* rb = b->record_;
    const int delta = ignore ? 1 : -1;
    // A collider outside this world has no count to adjust; addCollider works it out from the set
    // when it joins.
    if (ra != nullptr && ra->world == &im)
        ra->ignoreCount += delta;
    if (rb != nullptr && rb->world == &im)
        rb->ignoreCount += delta;
    if (ra != nullptr && rb != nullptr && ra->world == &im && rb->world == &im)
        im.dropPairContacts(*ra, *rb, !ignore);
}

bool PhysicsWorld::isCollisionIgnored(Ref<Collider> a, Ref<Collider> b) const {
    if (a.isNull() || b.isNull())
        return false;
    return impl_->ignoredPairs.count(orderedKey(keyOf(a), keyOf(b))) != 0;
}

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31)
        throw std::invalid_argument("ignoreLayerCollision: layers are 0..31, got " +
                                    std::to_string(a) + " and " + std::to_string(b));
    auto& m = impl_->layerIgnore;
    const std::uint32_t before = m[static_cast<std::size_t>(a)];
    if (ignore) {
        // Both entries are written to keep the table symmetric, and with a equal to b it is the
        // same bit twice. Because of the symmetry, comparing entry a alone below is enough to
        // notice a change.
        m[static_cast<std::size_t>(a)] |= 1u << b;
        m[static_cast<std::size_t>(b)] |= 1u << a;
    } else {
        m[static_cast<std::size_t>(a)] &= ~(1u << b);
        m[static_cast<std::size_t>(b)] &= ~(1u << a);
    }
    if (m[static_cast<std::size_t>(a)] != before)
        impl_->dropAllPairs();
}

bool PhysicsWorld::isLayerCollisionIgnored(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31)
        return false;
    return (impl_->layerIgnore[static_cast<std::size_t>(a)] >> b) & 1u;
}

// ---------------------------------------------------------------------------------------------
// Ray casts

namespace {

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, std::uint32_t layerMask,
                const PhysicsWorld::Impl& w)
        : ClosestRayResultCallback(from, to), mask(layerMask), world(w) {
        // The default sub-simplex cast is approximate (millimetres off on small boxes).
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (proxy->m_collisionFilterMask == 0)
            return false;  // a body without colliders
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!o->hasContactResponse())
            return false;  // triggers
        if (o->getUserIndex() == OWNER_COLLIDER) {
            // Own objects can be rejected by layer before the narrow test. A body's children may
            // be on different layers, so bodies pass here and addSingleResult checks the child
            // that was hit.
            const auto* c = static_cast<const ColliderRecord*>(o->getUserPointer());
            return ((mask >> c->layer) & 1u) != 0;
        }
        return true;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                             bool normalInWorldSpace) override {
        // Bullet reports a triangle index for meshes and the child index for compounds in the same
        // field. It picks the collider of a body, but is kept as a triangle only for an own
        // object.
        const int index = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRecord* c = world.resolveContact(r.m_collisionObject, index);
        if (c == nullptr || ((mask >> c->layer) & 1u) == 0)
            return m_closestHitFraction;
        hit = c;
        triangle = r.m_collisionObject->getUserIndex() == OWNER_COLLIDER ? index : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }

    std::uint32_t mask;
    const PhysicsWorld::Impl& world;
    ColliderRecord* hit = nullptr;
    int triangle = -1;
};

// Barycentric coordinates of `p` in triangle (a, b, c): weights of b and c.
glm::vec2 barycentric(glm::vec3 p, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    const glm::vec3 v0 = b - a, v1 = c - a, v2 = p - a;
    const float d00 = glm::dot(v0, v0), d01 = glm::dot(v0, v1), d11 = glm::dot(v1, v1);
    const float d20 = glm::dot(v2, v0), d21 = glm::dot(v2, v1);
    // For a = (0, 0), b = (1, 0), c = (0, 1) and p = (0.25, 0.5) this is 1 and the weights are
    // 0.25 and 0.5, which leaves 0.25 for a. It is zero when the corners lie on a line, and corner
    // a then gets all the weight.
    const float den = d00 * d11 - d01 * d01;
    if (den == 0.0f)
        return glm::vec2(0.0f);
    return glm::vec2((d11 * d20 - d01 * d21) / den, (d00 * d21 - d01 * d20) / den);
}

// The triangle of `mesh` (vertices already scaled) nearest to local point `p`.
int nearestTriangle(const ColliderRecord& c, glm::vec3 p) {
    int best = -1;
    float bestDistance = 0.0f;
    for (std::size_t t = 0; t + 2 < c.meshIndices.size(); t += 3) {
        const glm::vec3 a = toGlm(c.meshVertices[static_cast<std::size_t>(c.meshIndices[t])]);
        const glm::vec3 b = toGlm(c.meshVertices[static_cast<std::size_t>(c.meshIndices[t + 1])]);
        const glm::vec3 d = toGlm(c.meshVertices[static_cast<std::size_t>(c.meshIndices[t + 2])]);
        const glm::vec2 w = barycentric(p, a, b, d);
        const glm::vec2 clamped = glm::clamp(w, 0.0f, 1.0f);
        const glm::vec3 q = a + (b - a) * clamped.x + (d - a) * clamped.y;
        // The weights are clamped one by one, so a point beyond the edge between b and c needs the
        // extra term: weights 0.8 and 0.6 add 0.4. The sum serves to rank triangles and is not a
        // true distance.
        const float dist = glm::length(p - q) + (w.x + w.y > 1.0f ? w.x + w.y - 1.0f : 0.0f);
        if (best < 0 || dist < bestDistance) {
            best = static_cast<int>(t / 3);
            bestDistance = dist;
        }
    }
    return best;
}

void textureCoordinate(const ColliderRecord& c, glm::vec3 worldPoint, int triangle,
                       RaycastHit& hit) {
    const auto* mesh = c.desc.mesh.get();
    if (c.desc.kind != ShapeDesc::Kind::Mesh || mesh == nullptr || c.meshIndices.empty())
        return;
    // For a mesh, placed is the world transform of its own object, follower or static. Its inverse
    // brings the hit into the space of the scaled vertices, so no scale has to be undone.
    const btVector3 local = c.placed.invXform(toBt(worldPoint));
    const glm::vec3 p = toGlm(local);
    const std::size_t triangles = c.meshIndices.size() / 3;
    if (triangle < 0 || static_cast<std::size_t>(triangle) >= triangles)
        triangle = nearestTriangle(c, p);
    if (triangle < 0)
        return;
    const std::size_t t = static_cast<std::size_t>(triangle) * 3;
    // The copied indices keep the mesh's vertex numbering, so the same number selects a scaled
    // vertex here and its entry in the mesh's uvs.
    const auto i0 = static_cast<std::size_t>(c.meshIndices[t]);
    const auto i1 = static_cast<std::size_t>(c.meshIndices[t + 1]);
    const auto i2 = static_cast<std::size_t>(c.meshIndices[t + 2]);
    hit.triangleIndex = triangle;
    if (mesh->uvs.empty())
        return;
    const glm::vec2 w = barycentric(p, toGlm(c.meshVertices[i0]), toGlm(c.meshVertices[i1]),
                                    toGlm(c.meshVertices[i2]));
    hit.textureCoord =
        mesh->uvs[i0] * (1.0f - w.x - w.y) + mesh->uvs[i1] * w.x + mesh->uvs[i2] * w.y;
    hit.hasTextureCoord = true;
}

}  // namespace

std::optional<RaycastHit> PhysicsWorld::raycast(glm::vec3 origin, glm::vec3 direction,
                                                float maxDistance, std::uint32_t layerMask) {
    const float length = glm::length(direction);
    // The negated tests also catch NaN. A zero direction can't be normalised, and a distance of
    // zero or less can't hit anything.
    if (!(length > 0.0f) || !std::isfinite(length) || !(maxDistance > 0.0f))
        return std::nullopt;
    // Picks up moves made since the last step, so the ray sees the Transforms as they are now.
    // This may rebuild shapes and bodies, so a ray cast is not a read-only call on the world.
    impl_->sync(true);
    const glm::vec3 dir = direction / length;
    const float reach = std::min(maxDistance, RAY_LENGTH_CAP);
    const btVector3 from = toBt(origin);
    const btVector3 to = toBt(origin + dir * reach);
    RayCallback cb(from, to, layerMask, *impl_);
    impl_->world->rayTest(from, to, cb);
    if (!cb.hasHit() || cb.hit == nullptr)
        return std::nullopt;
    RaycastHit hit;
    const ColliderRecord& c = *cb.hit;
    hit.collider = c.ref;
    hit.gameObject = c.component->gameObject();
    hit.rigidbody = c.body != nullptr ? c.body->ref : Ref<RigidBody>();
    // The fraction refers to the capped reach, not to maxDistance. With an unlimited ray the reach
    // is 2000, so a fraction of 0.25 means 500 metres.
    hit.distance = cb.m_closestHitFraction * reach;
    hit.point = toGlm(cb.m_hitPointWorld);
    hit.normal = glm::normalize(toGlm(cb.m_hitNormalWorld));
    textureCoordinate(c, hit.point, cb.triangle, hit);
    return hit;
}

}  // namespace engine
