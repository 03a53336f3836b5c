#pragma once
// The standalone on-foot character: camera-relative walking, running, crouching, jumping and
// ladder climbing on the capsule mover, gravity and fall damage, and its health ("Damage",
// AddHealth, regeneration, death into a dead body). It sits beside playerrotate and
// weaponselector on the character's root.
//
// Scene data:
//   - type: playercontroller
//     mycamera: "@view"                    # yaw of movement; the main camera's height is eased
//     jumpHeight: 2                         # upward speed a jump gives
//     jumpinterval: 1.5
//     gravity: 20
//     normalspeed: 4
//     runspeed: 8                           # "Fire2" held while already moving forwards
//     crouchspeed: 1
//     crouchHeight: 1
//     normalHeight: 2
//     camerahighposition: 1.75
//     cameralowposition: 0.9
//     falldamage: 0                         # 0: falls never hurt
//     falltreshold: 2                       # airborne seconds above which a landing hurts
//     hitpoints: 1000
//     maxhitpoints: 1000
//     testing: false                        # regenerate `regen` a second up to maxhitpoints
//     deathSound: "clip:scream_male"
//     hurtsounds: ["clip:a", "clip:b"]      # the shuffle never plays the same one twice running
//     myAudioSource: "@player:AudioSource"  # movement loops and the jump
//     myAudioSource2: "@voice:AudioSource"  # take-off, landing, hurt, death
//     walkloop/runloop/crouchloop/climbloop/jumpclip/landclip: "clip:..."
//     Deadplayer: "template:dead_officer"
//     weaponroot: "@weapons"                # carries an Animator (jump, grounded, speed)
//     head: "@head"                         # carries an Animator (jump, grounded, speed)
//     mask: -1                              # layers a ceiling is looked for on
// A ladder volume sets climbladder, ladderposition, ladderforward and climbdirection.
#include <functional>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace platform {
class Animator;
class AudioSource;
class CharacterMover;
class Transform;
}  // namespace platform

namespace game {

class playerrotate;
class weaponselector;

// A class-level event with one float: the character's health ÷ 100 after each change.
class PlayerHit {
 public:
  using Handler = std::function<void(float)>;
  // Returns the id to unsubscribe with.
  int subscribe(Handler h);
  void unsubscribe(int id);
  bool hasSubscribers() const { return !handlers_.empty(); }
  void raise(float value);

 private:
  std::vector<std::pair<int, Handler>> handlers_;
  int nextId_ = 1;
};

class playercontroller final : public platform::Behaviour {
 public:
  static PlayerHit OnHit;

  bool respondstoInput = true;
  platform::Ref<platform::Transform> mycamera;
  platform::Ref<platform::Transform> reference;
  float jumpHeight = 2;
  float jumpinterval = 1.5f;
  float nextjump = 1.2f;
  float maxhitpoints = 1000;
  float hitpoints = 1000;
  bool testing = false;
  float regen = 100;
  platform::Asset<platform::AudioClip> deathSound;
  std::vector<platform::Asset<platform::AudioClip>> hurtsounds;
  float gravity = 20;
  float speed = 4;
  float normalspeed = 4;
  float runspeed = 8;
  float crouchspeed = 1;
  float crouchHeight = 1;
  float normalHeight = 2;
  bool crouching = false;
  float camerahighposition = 1.75f;
  float cameralowposition = 0.9f;
  float cameranewpositionY = 0;
  float cameranextposition = 1.75f;
  float dampTime = 2;
  platform::vec3 forward{0, 0, 1};
  platform::vec3 right{1, 0, 0};
  platform::vec3 moveDirection{0};
  platform::vec3 localvelocity{0};
  bool climbladder = false;
  platform::vec3 ladderposition{0};
  platform::vec3 ladderforward{0, 0, 1};
  platform::vec3 climbdirection{0, 1, 0};
  float climbspeed = 2;
  bool canclimb = true;
  platform::vec3 addVector{0};
  bool running = false;
  bool canrun = true;
  bool canrun2 = true;
  platform::Ref<platform::AudioSource> myAudioSource;
  platform::Ref<platform::AudioSource> myAudioSource2;
  platform::Asset<platform::AudioClip> walkloop, runloop, crouchloop, climbloop, jumpclip, landclip;
  platform::vec3 targetDirection{0};
  platform::vec3 targetVelocity{0};
  float falldamage = 0;
  float airTime = 0;
  float falltreshold = 2;
  bool prevGrounded = false;
  platform::Asset<platform::Template> Deadplayer;
  platform::Ref<platform::Transform> weaponroot;
  platform::Ref<platform::Transform> head;
  platform::Ref<platform::Animator> weaponanimator;
  platform::Ref<platform::Animator> headanimator;
  int mask = -1;
  platform::Ref<platform::CharacterMover> controller;
  platform::Ref<playerrotate> rotatescript;
  platform::Ref<weaponselector> inventory;
  float nextcheck = 0;

  void AddHealth(int amount);
  // Toggles crouching when nothing is within 2.2 units overhead.
  void crouchcheck();

  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;
  static void describe(platform::Describe<playercontroller>& d);

 private:
  void Damage(float amount);
  void playHurtSound();
  void setOnAnimators(const char* name, bool value);
  void movementSound(bool climbingNow);
};

}  // namespace game
