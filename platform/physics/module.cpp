/*
 * Hooks physics into the engine: component types, a reset hook, an app module and the values that
 * scenario scripts can read. registerModule sets all this up once; the module's start then loads
 * the layer settings and adds two systems to the engine, and its stop takes them out again. The
 * module object is static because others keep working with its address after registration.
 */
#include "platform/physics/module.h"

#include <filesystem>

#include "platform/app/app.h"
#include "platform/app/scenario.h"
#include "platform/app/settings.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/character_mover.h"
#include "platform/physics/cone_twist_joint.h"
#include "platform/physics/convex_hull_collider.h"
#include "platform/physics/cylinder_collider.h"
#include "platform/physics/fixed_joint.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/sphere_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace platform::physics {
namespace {

Value vectorValue(const vec3& v) {
  Value out;
  out.kind = Value::Kind::Vector;
  out.vector = {v.x, v.y, v.z};
  return out;
}

class PhysicsModule final : public AppModule {
 public:
  const char* name() const override { return "physics"; }
  void start() override {
    std::string file = (std::filesystem::path(Assets::contentDir()) / "physics.yaml").string();
    try {
      Physics::loadSettings(file);
    } catch (const std::exception& e) {
      // A settings file that fails to load does not stop the app: the error is logged and the
      // settings are reset, which also clears anything read before the failure.
      log::errorf("physics layers: {}; every layer collides with every other", e.what());
      Physics::resetSettings();
    }
    PhysicsSystem::interpolate = !App::headless();
    PhysicsSystem::debugView = Settings::getBool("physics.debug_view", false);
    // The system and its restorer are added separately because each has its own place in the
    // update order.
    Engine::current().addSystem(&system_, PhysicsSystem::kOrder);
    Engine::current().addSystem(&system_.restorer(), PhysicsSystem::kRestoreOrder);
  }
  void stop() override {
    // The engine may be gone before the module stops, and then there is nothing to remove from.
    if (!Engine::exists()) return;
    Engine::current().removeSystem(&system_);
    Engine::current().removeSystem(&system_.restorer());
  }

 private:
  // The engine is given this object's address, so it must stay alive until stop has removed it.
  PhysicsSystem system_;
};

}  // namespace

void registerModule() {
  // Later calls return at once, so types, the reset hook, the module and the scenario roots are
  // not registered twice.
  static bool done = false;
  if (done) return;
  done = true;
  registerType<PhysicMaterial>();
  registerType<BoxCollider>();
  registerType<SphereCollider>();
  registerType<CapsuleCollider>();
  registerType<CylinderCollider>();
  registerType<ConvexHullCollider>();
  registerType<MeshCollider>();
  registerType<Rigidbody>();
  registerType<CharacterMover>();
  registerType<HingeJoint>();
  registerType<ConeTwistJoint>();
  registerType<FixedJoint>();
  // A reset drops the world and puts the global trigger switch back to its default, so a change
  // made before the reset does not carry over.
  Engine::onReset([] {
    PhysicsWorld::shutDown();
    Physics::queriesHitTriggers = true;
  });
  static PhysicsModule module;
  App::addModule(&module);

  scenario::addRoot("position", 1, [](scenario::Context& ctx, const scenario::Args& a) {
    return vectorValue(ctx.objectAt(a[0]).transform().position());
  });
  scenario::addRoot("velocity", 1, [](scenario::Context& ctx, const scenario::Args& a) {
    GameObject& o = ctx.objectAt(a[0]);
    // The mover is asked first, so an object with both components reports the mover's velocity.
    if (auto* m = o.getComponent<CharacterMover>()) return vectorValue(m->velocity());
    if (auto* b = o.getComponent<Rigidbody>()) return vectorValue(b->velocity());
    throw scenario::ScriptError("velocity " + a[0] + ": the object has no Rigidbody or CharacterMover");
  });
  scenario::addRoot("grounded", 1, [](scenario::Context& ctx, const scenario::Args& a) {
    GameObject& o = ctx.objectAt(a[0]);
    // Only a CharacterMover knows whether it is grounded; an object with just a Rigidbody gets the
    // script error.
    if (auto* m = o.getComponent<CharacterMover>()) return Value::of(m->isGrounded());
    throw scenario::ScriptError("grounded " + a[0] + ": the object has no CharacterMover");
  });
}

}  // namespace platform::physics
