/*
 * Turns shots and melee strikes into physics raycasts. update() stores a fresh aim ray each frame,
 * fire() sends projectiles along it through bullet(), and fireMelee() builds a short ray of its
 * own. Both paths write the shared `hit`, send the damage and then let placeImpact() read that
 * same `hit`, so no other cast may overwrite it in between.
 */
#include "game/player/raycastfire.h"

#include "game/player/weaponselector.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/packages/tactical/hit_box.h"
#include "platform/packages/tactical/tactical_agent.h"
#include "platform/packages/tactical/tactical_health.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/tween/tween.h"

namespace game {

using namespace platform;

void raycastfire::onEnable() {
  // A selector given by the scene is kept; the search only fills an empty reference.
  if (!inventory) inventory = findObjectOfType<weaponselector>();
}

void raycastfire::aimNow() {
  fwrd = transform().forward();
  const float r1 = Random::range(-inaccuracy, inaccuracy);
  const float r2 = Random::range(-inaccuracy, inaccuracy);
  ray.origin = transform().position();
  // The offsets are sideways distance per unit forward: with inaccuracy 0.1, a hit 50 units ahead
  // can be up to 5 units off on each axis. The direction is therefore slightly longer than one
  // unit.
  ray.direction = fwrd + r1 * transform().up() + r2 * transform().right();
}

void raycastfire::update() { aimNow(); }

void raycastfire::fire() {
  // No shots while the game is paused or slowed below a tenth of normal speed.
  if (Time::timeScale() < 0.1f) return;
  for (int i = 0; i < projectilecount; ++i) bullet();
}

void raycastfire::placeImpact(const Asset<Template>& effect) {
  if (!effect || !hit.gameObject) return;
  // Turns the effect's up axis onto the surface normal. glm::rotation needs unit vectors, hence
  // the normalize.
  quat onto = glm::rotation(math::kUp, glm::normalize(hit.normal));
  GameObject* fx = instantiate(*effect, hit.point, onto);
  if (!fx) return;
  fx->transform().rotate({0, static_cast<float>(Random::range(-90, 90)), 0});
  // Parented to the struck object so the mark follows it when it moves.
  fx->transform().setParent(&hit.gameObject->transform());
}

void raycastfire::bullet() {
  if (inventory && inventory->AIM) {
    Transform& aim = inventory->AIM->transform();
    // The shrink back to normal size starts 0.15 s later, when the transform may be gone, so the
    // callback holds a checked Ref instead of the raw reference.
    tween::scale(aim, vec3{1.5f}, 0.15f).onComplete([ref = Ref<Transform>(&aim)] {
      if (ref) tween::scale(*ref, vec3{1}, 0.15f);
    });
  }
  // Triggers are ignored, so a volume such as a firing lane's start pad does not stop a bullet.
  if (!Physics::raycast(ray.origin, ray.direction, hit, range, mask, QueryTriggerInteraction::Ignore) || !hit.gameObject)
    return;
  ++hits;
  // Handlers of the damage message may destroy the object, so it is held by a Ref and tested again
  // afterwards. If it is gone, neither tracer nor impact is drawn.
  Ref<GameObject> struck(hit.gameObject);
  // The push follows the unspread forward, not the ray's direction.
  if (hit.rigidbody) hit.rigidbody->addForceAtPosition(fwrd * force, hit.point);
  struck->sendMessageUpwards("Damage", Variant(damage));
  if (!struck) return;
  if (lineprefab) {
    if (GameObject* line = instantiate(*lineprefab, transform().position(), transform().rotation()))
      if (auto* lr = line->getComponent<LineRenderer>()) {
        lr->setPositionCount(2);
        // The tracer starts at the muzzle when one is set, although the ray itself starts at this
        // node.
        lr->setPosition(0, currentmuzzle ? currentmuzzle->position() : transform().position());
        lr->setPosition(1, hit.point);
      }
  }
  HitBox* box = hit.collider ? hit.collider->gameObject().getComponent<HitBox>() : nullptr;
  if (box) {
    TacticalHealth* health = box->healthComponent();
    auto* agent = health ? health->gameObject().getComponent<TacticalAgent>() : nullptr;
    // Team 0 agents and invincible targets get no impact effect. This comes after the damage
    // message and the tracer, so it holds back neither.
    if ((agent && agent->teamId == 0) || (health && health->isInvincible())) return;
  }
  if (struck->compareTag("MachineGun")) {
    HitBox* owner = struck->getComponentInParent<HitBox>();
    TacticalHealth* health = owner ? owner->healthComponent() : nullptr;
    // Health is read after the damage was sent, so the swap to the first child happens only if the
    // owner survived this shot.
    if (health && health->health > 0) {
      if (struck->transform().childCount() > 0) struck->transform().child(0)->gameObject().setActive(true);
      if (auto* mr = struck->getComponent<MeshRenderer>()) mr->setEnabled(false);
    }
  }
  // A tag matching no branch leaves `effect` null and the hit shows no mark. "HitBox" surfaces
  // bleed only if the collider's own object carries a HitBox.
  const std::string& tag = struck->tag();
  const Asset<Template>* effect = nullptr;
  if (tag == "Untagged" || tag.empty()) effect = &impactnormal;
  else if (tag == "concrete") effect = &impactconcrete;
  else if (tag == "Wood") effect = &impactwood;
  else if (tag == "HitBox") effect = box ? &impactblood : nullptr;
  else if (tag == "water") effect = &impactwater;
  else if (tag == "metal") effect = &impactmetal;
  else if (tag == "glass") effect = &impactglass;
  else if (tag == "nodecal") effect = &impactnodecal;
  if (effect) placeImpact(*effect);
}

// Uses fixed values, not the shown weapon's: reach 3, damage 50, push 500 and spread 0.1. The
// direction is computed at the call, so the ray stored by aimNow() plays no part.
void raycastfire::fireMelee() {
  const vec3 forward = transform().forward();
  const float r1 = Random::range(-0.1f, 0.1f), r2 = Random::range(-0.1f, 0.1f);
  const vec3 dir = forward + r1 * transform().up() + r2 * transform().right();
  if (!Physics::raycast(transform().position(), dir, hit, 3, mask, QueryTriggerInteraction::Ignore) || !hit.gameObject) return;
  ++hits;
  Ref<GameObject> struck(hit.gameObject);
  if (hit.rigidbody) hit.rigidbody->addForceAtPosition(forward * 500.0f, hit.point);
  struck->sendMessageUpwards("Damage", Variant(50.0f));
  if (!struck) return;
  placeImpact(struck->compareTag("flesh") ? impactblood : impactmelee);
}

void raycastfire::describe(Describe<raycastfire>& d) {
  d.field("force", &raycastfire::force)
      .field("damage", &raycastfire::damage)
      .field("range", &raycastfire::range)
      .field("mask", &raycastfire::mask)
      .field("projectilecount", &raycastfire::projectilecount)
      .field("inaccuracy", &raycastfire::inaccuracy)
      .field("lineprefab", &raycastfire::lineprefab)
      .field("currentmuzzle", &raycastfire::currentmuzzle)
      .field("impactnormal", &raycastfire::impactnormal)
      .field("impactconcrete", &raycastfire::impactconcrete)
      .field("impactwood", &raycastfire::impactwood)
      .field("impactblood", &raycastfire::impactblood)
      .field("impactwater", &raycastfire::impactwater)
      .field("impactmetal", &raycastfire::impactmetal)
      .field("impactglass", &raycastfire::impactglass)
      .field("impactmelee", &raycastfire::impactmelee)
      .field("impactnodecal", &raycastfire::impactnodecal)
      .field("inventory", &raycastfire::inventory)
      .field("hits", &raycastfire::hits)
      .method("fire", &raycastfire::fire)
      .method("fireMelee", &raycastfire::fireMelee);
}

}  // namespace game
