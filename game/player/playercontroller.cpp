/*
 * Drives the on-foot character from input to movement, sound, animation and health. Each update()
 * reads input and last known velocity, picks ladder or ordinary movement to build moveDirection,
 * handles death, then eases the camera, feeds the animators and moves the capsule. Landing is
 * judged after the move by comparing grounded states, and a long fall goes through the same
 * Damage() that is exposed by name. Damage() and AddHealth() tell OnHit subscribers, while death
 * waits for the next update(). awake() must have found the CharacterMover, or update() does
 * nothing.
 */
#include "game/player/playercontroller.h"

#include <cmath>

#include "game/player/playerrotate.h"
#include "game/player/weaponselector.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/physics/character_mover.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"

namespace game {

using namespace platform;

// One event shared by the whole class, so a subscriber hears every playercontroller's changes,
// with nothing in the call to tell which.
PlayerHit playercontroller::OnHit;

// Ids count up from 1 and are not reused after an unsubscribe, so an old id cannot remove a newer
// handler.
int PlayerHit::subscribe(Handler h) {
  handlers_.emplace_back(nextId_, std::move(h));
  return nextId_++;
}

void PlayerHit::unsubscribe(int id) {
  std::erase_if(handlers_, [id](const auto& e) { return e.first == id; });
}

// Because the copy is walked, a handler removed during the round is still called in it, and one
// added waits for the next.
void PlayerHit::raise(float value) {
  auto copy = handlers_;  // a subscriber may unsubscribe while it is told
  for (auto& [id, h] : copy) h(value);
}

// Animators, playerrotate and weaponselector may be absent; their later uses test the pointer
// first. The reference frame is a separate object, so setting its yaw doesn't turn the body.
void playercontroller::awake() {
  reference = &GameObject::create(gameObject().name() + " reference")->transform();
  if (weaponroot) weaponanimator = weaponroot->gameObject().getComponent<Animator>();
  if (head) headanimator = head->gameObject().getComponent<Animator>();
  controller = getComponent<CharacterMover>();
  rotatescript = getComponent<playerrotate>();
  inventory = getComponent<weaponselector>();
}

// The reference frame lives at the scene's root, so it goes with the character by hand.
void playercontroller::onDestroy() {
  if (reference) destroy(&reference->gameObject());
}

void playercontroller::start() {
  // Replaces whatever `speed` the scene gave; normalspeed is the field that sets the starting
  // pace.
  speed = normalspeed;
  cameranextposition = camerahighposition;
}

void playercontroller::setOnAnimators(const char* name, bool value) {
  if (weaponanimator) weaponanimator->setBool(name, value);
  if (headanimator) headanimator->setBool(name, value);
}

void playercontroller::crouchcheck() {
  // The same test guards both directions: with a ceiling within 2.2 units the stance stays as it
  // is, so a crouched character can't stand up into it. Triggers don't count as ceilings.
  if (!Physics::raycast(transform().position(), math::kUp, 2.2f, mask, QueryTriggerInteraction::Ignore))
    crouching = !crouching;
}

void playercontroller::movementSound(bool climbingNow) {
  if (!myAudioSource) return;
  AudioSource& src = *myAudioSource;
  // Moving means at least a tenth of the current pace: at speed 4 that is 0.4 units a second.
  // Testing speed first avoids a division by zero.
  const bool moving = speed > 0 && glm::length(localvelocity) / speed >= 0.1f;
  if (climbingNow) {
    if (moving) {
      src.clip = climbloop;
      if (!src.isPlaying()) {
        src.loop = true;
        src.play();
      }
    } else {
      src.stop();
    }
    return;
  }
  if (!moving) {
    src.pause();
    return;
  }
  // Exact float comparison works because update() copies speed from these very fields. It still
  // holds the previous frame's pace here, as update() chooses the new one after this call.
  if (speed == runspeed) {
    if (src.clip == walkloop || src.clip == crouchloop) src.clip = runloop;
  } else if (speed == crouchspeed) {
    if (src.clip == walkloop || src.clip == runloop) src.clip = crouchloop;
  } else {
    src.clip = walkloop;
  }
  if (!src.isPlaying()) {
    src.loop = true;
    src.play();
  }
}

void playercontroller::update() {
  const float dt = Time::deltaTime();
  const float now = Time::time();
  CharacterMover* mover = controller.get();
  if (!mover) return;

  // 1. The movement frame follows the camera's yaw.
  if (reference && mycamera) {
    // Only yaw is copied, so looking up or down doesn't tilt the walk. Without a camera, forward
    // keeps its last value.
    reference->setEulerAngles({0, mycamera->eulerAngles().y, 0});
    forward = reference->forward();
  }
  // A quarter turn of forward about the vertical: (0, 0, 1) gives (1, 0, 0).
  right = {forward.z, 0, -forward.x};

  // 2.
  const float h = Input::getAxisRaw("Horizontal");
  const float v = Input::getAxisRaw("Vertical");
  localvelocity = transform().inverseTransformDirection(mover->velocity());

  // Touching the ground ends climbing even inside the ladder volume. canclimb is refreshed only on
  // the ground, so a character who left it crouching can't climb.
  if (climbladder && !mover->isGrounded() && canclimb) {
    // 3. On the ladder: no jumps, crouching, running or gravity.
    if (inventory) inventory->hideweapons = true;
    airTime = 0;
    crouching = false;
    movementSound(true);
    vec3 d = ladderposition - transform().position();
    // Pulls towards the ladder's line until within 0.05 units; normalising a near-zero offset
    // would give a meaningless direction.
    addVector = glm::length(d) > 0.05f ? glm::normalize(d) : vec3{0};
    if (rotatescript) {
      rotatescript->climbing = true;
      rotatescript->ladderforward = ladderforward;
    }
    vec3 climb = v * climbdirection;
    vec3 up = glm::length(climb) > 1e-6f ? glm::normalize(climb) : vec3{0};
    // The two unit vectors are added without normalising again: climbing up at 2 with a sideways
    // pull gives a speed of about 2.83.
    moveDirection = (up + addVector) * climbspeed;
  } else {
    // 4.
    if (inventory) inventory->hideweapons = false;
    if (rotatescript) rotatescript->climbing = false;
    vec3 wish = h * right + v * forward;
    // Normalising keeps diagonals from being faster: h and v both 1 have length 1.41 and are
    // brought back to 1.
    targetDirection = glm::length(wish) > 1e-6f ? glm::normalize(wish) : vec3{0};
    targetVelocity = targetDirection;
    if (mover->isGrounded()) {
      airTime = 0;
      // A landed character keeps no fall speed: carried on, it would aim every move steeply
      // into the floor, and a walk into a crate would read as stepping down onto it.
      if (moveDirection.y < 0) moveDirection.y = 0;
      if (Input::getButtonDown("Crouch")) crouchcheck();
      const float height = crouching ? crouchHeight : normalHeight;
      mover->setHeight(height);
      mover->setCenter({0, height / 2, 0});
      canrun = canrun2 = canclimb = !crouching;
      cameranextposition = crouching ? cameralowposition : camerahighposition;
      // Holding the button jumps again once the wait is over. Airborne frames keep pushing
      // nextjump forward, so the wait effectively runs from landing.
      if (Input::getButton("Jump") && now > nextjump) {
        nextjump = now + jumpinterval;
        // Despite its name this is a speed: 2 against gravity 20 peaks after about 0.1 s, roughly
        // 0.1 units up.
        moveDirection.y = jumpHeight;
        if (myAudioSource && jumpclip) myAudioSource->playOneShot(jumpclip);
        setOnAnimators("jump", true);
        // A crouched jump also tries to stand. The capsule was already sized above, so its new
        // height is applied on the next grounded frame.
        if (crouching) crouchcheck();
      } else {
        setOnAnimators("jump", false);
      }
      movementSound(false);
    } else {
      airTime += dt;
      moveDirection.y -= gravity * dt;
      nextjump = now + jumpinterval;
      if (myAudioSource) myAudioSource->pause();
    }
    // localvelocity is relative to the body, so running needs real forward motion above 0.5, not
    // just the button; pushing against a wall won't do.
    running = Input::getButton("Fire2") && canrun && canrun2 && localvelocity.z > 0.5f;
    speed = running ? runspeed : crouching ? crouchspeed : normalspeed;
    if (respondstoInput) {
      targetVelocity *= speed;
      moveDirection.x = targetVelocity.x;
      moveDirection.z = targetVelocity.z;
    } else {
      // Only horizontal motion is cleared, so gravity still acts on a character that ignores
      // movement input.
      moveDirection.x = moveDirection.z = 0;
    }
  }

  // 5. Death is final: the dead body takes the character's place.
  if (hitpoints <= 0) {
    if (myAudioSource2 && deathSound) {
      // A voice on the character goes with it; the scream must outlive the body it came from.
      if (myAudioSource2->transform().isChildOf(&transform()) || &myAudioSource2->gameObject() == &gameObject())
        AudioSource::playClipAtPoint(deathSound, transform().position());
      else
        myAudioSource2->playOneShot(deathSound);
    }
    if (Deadplayer) instantiate(*Deadplayer, transform().position() + vec3{0, 0.14f, 0}, transform().rotation());
    destroy(&gameObject());
    return;
  }

  // 6.
  if (Camera* cam = Camera::main()) {
    Transform& ct = cam->transform();
    vec3 p = ct.localPosition();
    // Covers a share of the remaining height each frame, about 8% at dt 0.02, so crouching glides
    // the view down.
    cameranewpositionY = math::lerp(p.y, cameranextposition, dt * 4);
    ct.setLocalPosition({p.x, cameranewpositionY, p.z});
  }

  // 7.
  const bool grounded = mover->isGrounded();
  setOnAnimators("grounded", grounded);
  const float speedNow = glm::length(localvelocity);
  if (weaponanimator) weaponanimator->setFloat("speed", speedNow, dampTime, 0.1f);
  if (headanimator) headanimator->setFloat("speed", speedNow, dampTime, 0.1f);

  // 8.
  mover->move(moveDirection * dt);

  // 9. Take-off and landing, read after the move.
  const bool groundedNow = mover->isGrounded();
  if (prevGrounded && !groundedNow) {
    if (myAudioSource2 && jumpclip) myAudioSource2->playOneShot(jumpclip);
  } else if (!prevGrounded && groundedNow) {
    // airTime is still intact here, as it is cleared by the next grounded update. With falldamage
    // 10, 2.5 s in the air costs 2.5 × 10 × 2 = 50.
    if (airTime > falltreshold) Damage(airTime * falldamage * 2);
    if ((!myAudioSource || !myAudioSource->isPlaying()) && now > nextcheck && myAudioSource2 && landclip)
      myAudioSource2->playOneShot(landclip);
    // Each landing restarts the 0.8 s wait, played or not, so bouncing over small steps doesn't
    // patter.
    nextcheck = now + 0.8f;
  }
  prevGrounded = groundedNow;

  // 11.
  if (testing && hitpoints < maxhitpoints) hitpoints += regen * dt;
}

void playercontroller::playHurtSound() {
  if (!myAudioSource2) return;
  const int n = static_cast<int>(hurtsounds.size());
  if (n == 0) return;
  // Slot 0 holds the clip played last, so drawing from 1 on never repeats it. With one clip
  // there is nothing to shuffle: it plays every time.
  int k = n == 1 ? 0 : Random::range(1, n);
  myAudioSource2->clip = hurtsounds[static_cast<std::size_t>(k)];
  myAudioSource2->pitch = 0.9f + 0.1f * Random::value();
  myAudioSource2->play();
  // Moves the clip just played into slot 0: from a, b, c, drawing index 2 plays c and leaves c, b,
  // a.
  if (k != 0) std::swap(hurtsounds[0], hurtsounds[static_cast<std::size_t>(k)]);
}

void playercontroller::Damage(float amount) {
  if ((!myAudioSource || !myAudioSource->isPlaying()) && hitpoints >= 0) playHurtSound();
  hitpoints -= amount;
  // Divided by 100 whatever maxhitpoints is: 1000 less 50 reports 9.5, and a killing blow can
  // report a negative number.
  if (OnHit.hasSubscribers()) OnHit.raise(hitpoints / 100);
}

void playercontroller::AddHealth(int amount) {
  hitpoints += static_cast<float>(amount);
  if (OnHit.hasSubscribers()) OnHit.raise(hitpoints / 100);
}

void playercontroller::describe(Describe<playercontroller>& d) {
  // Listed members can be reached by name; Damage is private in C++ but callable this way.
  // References that awake() fills, such as controller, are left out.
  d.field("respondstoInput", &playercontroller::respondstoInput)
      .field("mycamera", &playercontroller::mycamera)
      .field("jumpHeight", &playercontroller::jumpHeight)
      .field("jumpinterval", &playercontroller::jumpinterval)
      .field("nextjump", &playercontroller::nextjump)
      .field("maxhitpoints", &playercontroller::maxhitpoints)
      .field("hitpoints", &playercontroller::hitpoints)
      .field("testing", &playercontroller::testing)
      .field("regen", &playercontroller::regen)
      .field("deathSound", &playercontroller::deathSound)
      .field("hurtsounds", &playercontroller::hurtsounds)
      .field("gravity", &playercontroller::gravity)
      .field("speed", &playercontroller::speed)
      .field("normalspeed", &playercontroller::normalspeed)
      .field("runspeed", &playercontroller::runspeed)
      .field("crouchspeed", &playercontroller::crouchspeed)
      .field("crouchHeight", &playercontroller::crouchHeight)
      .field("normalHeight", &playercontroller::normalHeight)
      .field("crouching", &playercontroller::crouching)
      .field("camerahighposition", &playercontroller::camerahighposition)
      .field("cameralowposition", &playercontroller::cameralowposition)
      .field("dampTime", &playercontroller::dampTime)
      .field("moveDirection", &playercontroller::moveDirection)
      .field("climbladder", &playercontroller::climbladder)
      .field("ladderposition", &playercontroller::ladderposition)
      .field("ladderforward", &playercontroller::ladderforward)
      .field("climbdirection", &playercontroller::climbdirection)
      .field("climbspeed", &playercontroller::climbspeed)
      .field("canclimb", &playercontroller::canclimb)
      .field("running", &playercontroller::running)
      .field("myAudioSource", &playercontroller::myAudioSource)
      .field("myAudioSource2", &playercontroller::myAudioSource2)
      .field("walkloop", &playercontroller::walkloop)
      .field("runloop", &playercontroller::runloop)
      .field("crouchloop", &playercontroller::crouchloop)
      .field("climbloop", &playercontroller::climbloop)
      .field("jumpclip", &playercontroller::jumpclip)
      .field("landclip", &playercontroller::landclip)
      .field("falldamage", &playercontroller::falldamage)
      .field("airTime", &playercontroller::airTime)
      .field("falltreshold", &playercontroller::falltreshold)
      .field("Deadplayer", &playercontroller::Deadplayer)
      .field("weaponroot", &playercontroller::weaponroot)
      .field("head", &playercontroller::head)
      .field("mask", &playercontroller::mask)
      .method("Damage", &playercontroller::Damage)
      .method("AddHealth", &playercontroller::AddHealth)
      .method("crouchcheck", &playercontroller::crouchcheck);
}

}  // namespace game
