#pragma once
// A figure that can go limp. At start it gives each of its part bones a kinematic Rigidbody
// whose colliders are the bone's limbs (and the limbs of the bones it carries, such as a hand
// or a foot), so shots find the body part they hit while the clips still pose it. `activate`
// switches it to a ragdoll: the Animator and Animation stop posing, the part bones are lifted
// out of the bone tree to stand on their own under the figure's object (world poses kept),
// their bodies turn dynamic with the velocity the animation gave them over the last frame,
// and cone-twist and hinge joints hold each part to its parent part at the bone's pivot.
// `freeze` turns it into a dead body: joints gone, bodies kinematic, the pose kept.
//
// Landing: a physics step is 2 cm of fall at 1 m/s and 22 cm after a 6 m drop, and a contact
// only begins once a limb is already in the ground. So before each step every fast part sweeps
// its limbs along the motion the step will give them, and each limb that would reach a still
// surface (the ground, a wall, a parked car) gets a contact for that step alone, ahead of time:
// it may close the gap and no more. The joints are solved with it, so a landing foot stops the
// leg and the body above it rather than sinking while the body pulls it on.
//
// Scene data:
//   - type: Ragdoll
//     mass: 75                   # shared between the parts by the volume of their limbs
//     parts: []                  # empty: the humanoid layout (see docs/animation.md)
//     freezeWhenSettled: true    # freeze once every part moves slower than settleSpeed for settleTime
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/physics/joint.h"
#include "platform/physics/rigidbody.h"

namespace platform {

class Figure;
class Collider;
class Rigidbody;

enum class RagdollJoint { None = 0, ConeTwist = 1, Hinge = 2 };
inline std::span<const EnumName> enumNames(RagdollJoint) {
  static const EnumName n[] = {{"None", 0}, {"ConeTwist", 1}, {"Hinge", 2}};
  return n;
}

// One body of the ragdoll: a bone of the rig, joined to the nearest part above it.
struct RagdollPart {
  std::string bone;
  RagdollJoint joint = RagdollJoint::ConeTwist;
  // The joint's twist axis (cone-twist) or turning axis (hinge), in the bone's space.
  vec3 axis{0, -1, 0};
  float swing = 30;  // cone half-angle, degrees, around the pose at the switch
  float twist = 20;  // degrees either way about the axis
  // Hinge range in degrees about `axis`, measured from the rig's rest pose (a knee: 0 straight).
  float minAngle = 0;
  float maxAngle = 0;
  static void describe(Describe<RagdollPart>& d);
};

class Ragdoll final : public Behaviour {
 public:
  Ragdoll();
  ~Ragdoll() override;

  float mass = 75;  // kilograms, all parts together
  std::vector<RagdollPart> parts;  // empty: humanoidParts()
  // A ragdoll from the start (a dead body placed in a scene or spawned from a template).
  bool startActive = false;
  bool freezeWhenSettled = false;
  float settleSpeed = 0.2f;  // metres per second, every part's origin (lying parts tremble below it)
  float settleTime = 1;       // seconds below settleSpeed before it freezes

  // The humanoid rig's ragdoll: hips, chest, head, upper and lower arms and legs.
  static const std::vector<RagdollPart>& humanoidParts();

  bool isActive() const { return active_; }
  bool isFrozen() const { return frozen_; }
  // Built at start: one body per part, in the order of `parts` (empty before start).
  const std::vector<Ref<Rigidbody>>& bodies() const { return bodies_; }
  Rigidbody* body(std::string_view bone) const;
  // The part whose body lies nearest a world point (null before start).
  Rigidbody* nearestBody(const vec3& worldPoint) const;

  // Goes limp now, keeping the pose and the animation's velocity; once only.
  void activate();
  // The same, then an impulse (newton-seconds) at a world point on the part nearest it: a hit.
  void activate(const vec3& impulse, const vec3& worldPoint);
  // A dead body: joints removed, bodies kinematic, pose kept. Only after activate.
  void freeze();

  void start() override;
  void fixedUpdate() override;
  void lateUpdate() override;
  void onDisable() override;
  void onDestroy() override;

  static void describe(Describe<Ragdoll>& d);

 private:
  bool build();
  std::vector<int> carrierOfBones() const;
  void recordPose();
  // Sweeps a part's limbs along the coming step and adds the landing contacts it needs.
  void foreseeLanding(std::size_t part, float dt);
  // Takes the last step's landing contacts out of the world (they hold for one step only).
  void clearLandings();
  const std::vector<RagdollPart>& layout() const { return parts.empty() ? humanoidParts() : parts; }

  struct Track {
    Ref<Transform> bone;
    int parentPart = -1;  // index into bodies_, -1 for the root part
    vec3 position{0}, lastPosition{0};
    quat rotation{1, 0, 0, 0}, lastRotation{1, 0, 0, 0};
    // Where the part's limbs weigh, in the bone's space: a body's frame is its bone's, so its
    // weight is put here by hand rather than at the pivot, and a limp arm hangs.
    vec3 centreOfMass{0};
    std::vector<Ref<Collider>> colliders;  // the limbs it carries
  };
  Figure* figure_ = nullptr;
  std::vector<Track> tracks_;
  std::vector<Ref<Rigidbody>> bodies_;
  std::vector<Ref<Joint>> joints_;
  struct Landing;
  std::vector<std::unique_ptr<Landing>> landings_;
  int recorded_ = 0;    // poses recorded since start (two give a velocity)
  float recordDt_ = 0;  // game time between the last two
  bool built_ = false;
  bool active_ = false;
  bool frozen_ = false;
  float stillFor_ = 0;
};

}  // namespace platform
