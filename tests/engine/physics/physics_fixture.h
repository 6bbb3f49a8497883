#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"

namespace test {

/// One callback as seen by a component: kind, the step after which it came, this side's
/// collider and the other's tag.
struct ContactEntry {
    std::string kind;  // "enter", "stay", "exit", "trigger"
    std::int64_t step;
    std::string self;   // name of the receiving collider's object
    std::string other;  // tag of the other collider's object
    engine::Collision collision;
};

/// Records every collision and trigger callback of its object.
class ContactLog : public engine::Component {
  public:
    explicit ContactLog(std::vector<ContactEntry>* out) : out_(out) {}
    void onCollisionEnter(const engine::Collision& c) override { add("enter", c); }
    void onCollisionStay(const engine::Collision& c) override { add("stay", c); }
    void onCollisionExit(const engine::Collision& c) override { add("exit", c); }
    void onTriggerEnter(engine::Collider& other) override {
        engine::Collision c;
        c.collider = other.selfRef<engine::Collider>();
        c.otherTag = other.object().tag();
        add("trigger", c);
    }

  private:
    void add(const char* kind, const engine::Collision& c) {
        out_->push_back({kind, services().physics->stepCount(), object().name(), c.otherTag, c});
    }
    std::vector<ContactEntry>* out_;
};

/// A world with physics and helpers to build small scenes.
class PhysicsTest : public ::testing::Test {
  protected:
    engine::World w;
    engine::PhysicsWorld physics{w.scene};

    /// A 100 × 1 × 100 static box tagged "Ground" whose top face is at y = `top`.
    engine::Ref<engine::GameObject> makeGround(float top = 0.0f) {
        auto g = w.scene.createObject("Ground");
        g->setTag("Ground");
        g->transform().localPosition = {0.0f, top - 0.5f, 0.0f};
        g->addComponent<engine::BoxCollider>(glm::vec3(100.0f, 1.0f, 100.0f));
        return g;
    }

    /// A dynamic box body with one box collider on its own object.
    engine::Ref<engine::GameObject> makeBox(const std::string& name, glm::vec3 position,
                                            glm::vec3 size = glm::vec3(1.0f), float mass = 1.0f) {
        auto o = w.scene.createObject(name);
        o->setTag(name);
        o->transform().localPosition = position;
        o->addComponent<engine::BoxCollider>(size);
        o->addComponent<engine::RigidBody>()->mass = mass;
        return o;
    }

    /// `n` physics steps.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i)
            physics.step();
    }

    static engine::RigidBody& body(const engine::Ref<engine::GameObject>& o) {
        return *o->getComponent<engine::RigidBody>();
    }
};

/// The entries of `log` of one kind received by the object named `self`.
inline std::vector<ContactEntry> only(const std::vector<ContactEntry>& log, const std::string& kind,
                                      const std::string& self) {
    std::vector<ContactEntry> out;
    for (const ContactEntry& e : log)
        if (e.kind == kind && e.self == self)
            out.push_back(e);
    return out;
}

}  // namespace test
