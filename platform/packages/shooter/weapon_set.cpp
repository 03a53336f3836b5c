/*
 * Runs the weapon in hand as a small state machine. update() counts the current phase down, reads
 * the player's input, moves the view values and refreshes the ammo text and models. Switching,
 * reloading, melee and firing all require the Ready phase; selectEntry() and reload() start a
 * timer, and finishPhase() does the actual swap or refill. Shots and blows both go through cast(),
 * which sends the damage. Entries count from 1 for callers and indices from 0 inside, with -1 for
 * an empty hand.
 */
#include "platform/packages/shooter/weapon_set.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/packages/shooter/damage_message.h"
#include "platform/packages/shooter/player_walker.h"
#include "platform/packages/shooter/shooter_layers.h"
#include "platform/packages/shooter/shooter_player.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/ui/text.h"

namespace platform {
namespace {
constexpr float kTwoPi = 6.2831853f;
// More shots than this in one frame means a stalled frame, not a faster gun.
constexpr int kMaxShotsPerFrame = 4;
}  // namespace

WeaponSet::WeaponSet() : hitMask(kShotMask) {}

Weapon* WeaponSet::weapon(int entry) {
  // Entry 1 is index 0; with six weapons, 0 and 7 both give null.
  if (entry < 1 || entry > weaponCount()) return nullptr;
  return &weapons_[static_cast<std::size_t>(entry - 1)];
}
Weapon* WeaponSet::current() { return current_ >= 0 ? &weapons_[static_cast<std::size_t>(current_)] : nullptr; }

ShooterPlayer* WeaponSet::player() const { return gameObject().getComponentInParent<ShooterPlayer>(true); }

// Null when the player, its walker or the walker's camera is absent; firing and melee then aim
// along the set's own transform.
Camera* WeaponSet::viewCamera() const {
  ShooterPlayer* p = player();
  PlayerWalker* w = p ? p->walker() : nullptr;
  return w && w->camera ? w->camera.get() : nullptr;
}

void WeaponSet::loadTable() {
  // Both awake() and armEntry() come here, and the first successful load stands. A failed one
  // leaves the list empty, so a later call tries again.
  if (!weapons_.empty()) return;
  std::vector<WeaponStats> table;
  try {
    table = tableFile.empty() ? WeaponTable::shipped() : WeaponTable::load(tableFile);
  } catch (const std::exception& e) {
    log::errorf("WeaponSet on {}: {}; the player is unarmed", gameObject().path(), e.what());
    return;
  }
  // Each weapon starts with a full magazine and its table reserve, and counts as carried through
  // the default in Weapon.
  for (const WeaponStats& s : table) {
    Weapon w;
    w.stats = s;
    w.bulletsLeft = s.magazine;
    w.ammo = s.reserve;
    w.maxAmmo = s.maxReserve;
    weapons_.push_back(std::move(w));
  }
}

void WeaponSet::awake() { loadTable(); }

void WeaponSet::start() {
  // Read before updateView() first writes the camera, so the unzoomed view is what gets stored.
  if (Camera* cam = viewCamera(); cam && normalFov <= 0) normalFov = cam->fieldOfView;
  if (!armed_) armEntry(startEntry);
}

int WeaponSet::firstCarried() const {
  for (std::size_t i = 0; i < weapons_.size(); ++i)
    if (weapons_[i].haveWeapon) return static_cast<int>(i);
  return -1;
}

void WeaponSet::armEntry(int entry) {
  // Lets the game arm a weapon before awake() has run; start() then sees armed_ and keeps that
  // choice.
  loadTable();
  armed_ = true;
  int index = entry - 1;
  if (index < 0 || index >= weaponCount() || !weapons_[static_cast<std::size_t>(index)].haveWeapon) {
    int fallback = firstCarried();
    log::warnf("WeaponSet on {}: entry {} is not a carried weapon of the {}; arming entry {}", gameObject().path(), entry,
               weaponCount(), fallback + 1);
    // With nothing carried the fallback is -1: the hand is empty, the phase is Ready and the
    // warning names entry 0.
    index = fallback;
  }
  // Takes effect in any phase. A reload or switch in progress is dropped, and a dropped reload
  // moves no rounds.
  current_ = index;
  pending_ = -1;
  bloom_ = 0;
  phase_ = index >= 0 ? WeaponPhase::Drawing : WeaponPhase::Ready;
  phaseLeft_ = index >= 0 ? drawTime : 0;
  if (phaseLeft_ <= 0) phase_ = WeaponPhase::Ready;
}

bool WeaponSet::selectEntry(int entry) {
  if (phase_ != WeaponPhase::Ready) return false;
  Weapon* w = weapon(entry);
  if (!w || !w->haveWeapon || entry - 1 == current_) return false;
  pending_ = entry - 1;
  aiming_ = false;
  phase_ = WeaponPhase::Holstering;
  phaseLeft_ = holsterTime;
  // A holster time of 0 swaps at once; with a draw time of 0 as well, the new weapon is ready on
  // return.
  if (phaseLeft_ <= 0) finishPhase();
  return true;
}

bool WeaponSet::cycle(int step) {
  const int n = weaponCount();
  if (n == 0) return false;
  int from = current_ < 0 ? 0 : current_;
  // Stops at n - 1 steps, so the search does not come back round to the weapon in hand.
  for (int k = 1; k < n; ++k) {
    // The second modulo wraps negative steps: from index 0 of 6 with step -1, -1 % 6 is -1, plus 6
    // is 5, which is entry 6.
    int i = ((from + step * k) % n + n) % n;
    if (weapons_[static_cast<std::size_t>(i)].haveWeapon) return selectEntry(i + 1);
  }
  return false;
}
bool WeaponSet::selectNext() { return cycle(1); }
bool WeaponSet::selectPrevious() { return cycle(-1); }

bool WeaponSet::reload() {
  Weapon* w = current();
  // No rounds move yet; finishPhase() transfers them when the time is up.
  if (!w || phase_ != WeaponPhase::Ready || w->bulletsLeft >= w->stats.magazine || w->ammo <= 0) return false;
  phase_ = WeaponPhase::Reloading;
  phaseLeft_ = w->stats.reloadTime;
  return true;
}

void WeaponSet::finishPhase() {
  switch (phase_) {
    case WeaponPhase::Holstering:
      // The hand changes here, not in selectEntry(), so the old weapon stays current while it is
      // put away.
      current_ = pending_;
      pending_ = -1;
      bloom_ = 0;
      phase_ = WeaponPhase::Drawing;
      phaseLeft_ = drawTime;
      if (phaseLeft_ <= 0) phase_ = WeaponPhase::Ready;
      return;
    case WeaponPhase::Reloading:
      if (Weapon* w = current()) {
        // Limited by both the room and the reserve: a magazine of 30 holding 12 with 10 in reserve
        // takes min(18, 10) = 10, ending at 22 and 0.
        int moved = std::min(w->stats.magazine - w->bulletsLeft, w->ammo);
        w->bulletsLeft += moved;
        w->ammo -= moved;
      }
      [[fallthrough]];
    case WeaponPhase::Drawing:
    case WeaponPhase::Ready:
      phase_ = WeaponPhase::Ready;
      phaseLeft_ = 0;
      return;
  }
}

bool WeaponSet::melee() {
  if (!current() || phase_ != WeaponPhase::Ready || meleeLeft_ > 0) return false;
  // The blow lands at once, in this call. The timer then holds off the next swing, and
  // handleInput() holds fire while it runs.
  meleeLeft_ = meleeInterval;
  Camera* cam = viewCamera();
  const Transform& eye = cam ? cam->transform() : transform();
  cast(eye.position(), eye.forward(), meleeRange, meleeDamage, true);
  return true;
}

int WeaponSet::addAmmo(int entry, int rounds) {
  Weapon* w = weapon(entry);
  if (!w || rounds <= 0) return 0;
  // The room left caps the take: 100 of 120 offered 30 rounds takes 20. The lower bound of 0 keeps
  // a reserve above its maximum from being cut.
  int taken = std::clamp(w->maxAmmo - w->ammo, 0, rounds);
  w->ammo += taken;
  return taken;
}

bool WeaponSet::giveWeapon(int entry, int rounds) {
  Weapon* w = weapon(entry);
  if (!w) return false;
  w->haveWeapon = true;
  addAmmo(entry, rounds);
  // True means the weapon is now carried, even if no round fitted. The weapon in hand does not
  // change.
  return true;
}

float WeaponSet::spread() const {
  if (current_ < 0) return 0;
  const WeaponStats& s = weapons_[static_cast<std::size_t>(current_)].stats;
  float moving = 0;
  ShooterPlayer* p = player();
  PlayerWalker* walker = p ? p->walker() : nullptr;
  // Share of walking speed, capped at 1 so that going faster adds no further spread.
  if (walker && walker->walkSpeed > 0) moving = std::min(1.0f, walker->speed() / walker->walkSpeed);
  float cone = s.spread + s.moveSpread * moving + bloom_;
  // Worked case: spread 1, moveSpread 2 at half walking speed and bloom 0.5 give 2.5 degrees; a
  // full unscoped aim at 0.4 makes it 1, and crouching at 0.7 makes it 0.7.
  cone *= math::lerp(1.0f, s.scope ? scopeSpread : aimSpread, zoom_);
  if (walker && walker->stance() == Stance::Crouch) cone *= crouchSpread;
  if (walker && walker->stance() == Stance::Prone) cone *= proneSpread;
  return cone;
}

ShotHit WeaponSet::cast(const vec3& origin, const vec3& dir, float range, float damage, bool melee) {
  ShotHit out;
  out.damage = damage;
  RaycastHit hit;
  if (Physics::raycast(origin, dir, hit, range, hitMask, QueryTriggerInteraction::Ignore) && hit.gameObject) {
    out.hit = true;
    out.object = hit.gameObject;
    out.point = hit.point;
    out.distance = hit.distance;
    ShooterPlayer* p = player();
    // The player's object is named as attacker, or this object when there is no player.
    DamageMessage::send(*hit.gameObject, damage, p ? &p->gameObject() : &gameObject(), melee, hit.point);
  }
  // Each cast overwrites this, misses and blows included, so a multi-pellet shot leaves its last
  // pellet. It is written after the message, so receivers still see the previous hit.
  lastHit_ = out;
  return out;
}

void WeaponSet::fireOnce() {
  // The caller must have checked that a weapon is in hand and its magazine is not empty.
  Weapon& w = *current();
  --w.bulletsLeft;
  ++shotsFired_;
  Camera* cam = viewCamera();
  const Transform& eye = cam ? cam->transform() : transform();
  // Taken before this shot's bloom is added, so a shot widens only the ones after it.
  const float cone = spread() * math::kDeg2Rad;
  // Each pellet picks a point on a disc one unit ahead, whose rim is tan(cone). The square root
  // spreads them by area: a random value of 0.25 gives half the radius, which encloses a quarter
  // of the disc.
  for (int i = 0; i < w.stats.pellets; ++i) {
    // Uniform over the cone's disc, so the edge is as likely as the middle per area.
    float r = std::tan(cone) * std::sqrt(Random::value());
    float around = Random::value() * kTwoPi;
    vec3 local = glm::normalize(vec3{r * std::cos(around), r * std::sin(around), 1});
    cast(eye.position(), eye.rotation() * local, w.stats.range, w.stats.damage, false);
  }
  bloom_ = std::min(w.stats.maxBloom, bloom_ + w.stats.bloom);
  kick_ += w.stats.recoil;
  if (audioSource && !w.stats.clip.empty())
    if (const AudioClip* clip = Assets::clip(w.stats.clip)) audioSource->playOneShot(clip);
}

void WeaponSet::handleInput() {
  ShooterPlayer* p = player();
  if (!p || p->isDead()) {
    aiming_ = false;
    triggerWasHeld_ = false;
    return;
  }
  const ShooterInput& in = p->input;
  // Switching comes first: a successful switch leaves Ready unless both switch times are 0, so the
  // wheel, reload, melee, aim and fire checks below then refuse in the same frame.
  if (int key = in.selectedWeaponKey(); key > 0) selectEntry(key);
  if (in.selectNextPress || in.mouseWheel > 0) selectNext();
  if (in.selectPrevPress || in.mouseWheel < 0) selectPrevious();
  if (in.reloadPress) reload();
  if (in.meleePress) melee();

  PlayerWalker* walker = p->walker();
  aiming_ = in.zoomHold && current() && phase_ == WeaponPhase::Ready && !(walker && walker->isSprinting());

  Weapon* w = current();
  const bool pulled = in.fireHold || in.firePress;
  const bool fresh = pulled && !triggerWasHeld_;
  // Recorded before the early returns, so a trigger held through a reload is not a new pull
  // afterwards. An automatic resumes firing; a single-shot weapon needs a release first.
  triggerWasHeld_ = pulled;
  if (!w || !pulled || phase_ != WeaponPhase::Ready || meleeLeft_ > 0) return;
  const double now = Time::time();
  if (now < nextShot_) return;
  if (!w->stats.automatic && !fresh) return;
  if (w->bulletsLeft <= 0) {
    // Only a new pull clicks and reloads; an automatic that runs dry while held stays silent until
    // the trigger is pulled again.
    if (fresh) {
      ++dryFires_;
      if (audioSource && emptySound) audioSource->playOneShot(emptySound);
      reload();
    }
    return;
  }
  // An automatic keeps its own beat while held: the next shot is due one interval after the last
  // was due, so the rate holds at any frame rate. A single shot is never sooner than the interval.
  double due = w->stats.automatic && !fresh && now - nextShot_ < w->stats.interval ? nextShot_ : now;
  int shots = 0;
  do {
    fireOnce();
    due += w->stats.interval;
    ++shots;
  } while (w->stats.automatic && due <= now && w->bulletsLeft > 0 && shots < kMaxShotsPerFrame);
  // Stores when the next shot is due. With an interval of 0.1 and a held automatic due at 1.00, a
  // frame at 1.03 fires and stores 1.10, not 1.13.
  nextShot_ = due;
}

void WeaponSet::updateView(float dt) {
  Weapon* w = current();
  // At a zoomSpeed of 6 the full blend takes a sixth of a second.
  zoom_ = math::moveTowards(zoom_, aiming_ ? 1.0f : 0.0f, zoomSpeed * dt);
  bool scoped = w && w->stats.scope && aiming_;
  // Listeners hear changes only. The scope follows aiming_, not the blend, so it goes off at once
  // when a switch or reload ends the aim.
  if (scoped != scoped_) {
    scoped_ = scoped;
    if (ShooterPlayer* p = player()) {
      auto copy = p->listeners();
      for (ShooterListener* l : copy) l->onScopeToggled(scoped_);
    }
  }
  // Written each frame, even at zero zoom, so a field of view set elsewhere on this camera does
  // not last.
  if (Camera* cam = viewCamera(); cam && w && normalFov > 0)
    cam->fieldOfView = math::lerp(normalFov, w->stats.zoomFov, zoom_);
  bloom_ = std::max(0.0f, bloom_ - bloomRecovery * dt);
  // The exponential makes the recovery independent of frame length: at 9 per second, 0.1 s leaves
  // about 41% of the kick, in one step or ten.
  kick_ *= std::exp(-recoilRecovery * dt);
  if (kick_ < 1e-4f) kick_ = 0;
  sway_ = vec2{0};
  if (w && w->stats.sway > 0 && zoom_ > 0) {
    float steady = 1;
    ShooterPlayer* p = player();
    if (PlayerWalker* walker = p ? p->walker() : nullptr) {
      if (walker->stance() == Stance::Crouch) steady = 0.6f;
      if (walker->stance() == Stance::Prone) steady = 0.3f;
    }
    const float t = Time::time();
    // Two different frequencies keep the drift from tracing a simple loop. A sway of 1 while prone
    // at half zoom has an amplitude of 0.3 * 0.5 = 0.15.
    sway_ = vec2{std::sin(t * 0.9f), std::sin(t * 1.4f + 1.0f) * 0.6f} * (w->stats.sway * steady * zoom_);
  }
}

void WeaponSet::showAmmo() {
  if (!ammoText) return;
  std::string text;
  if (const Weapon* w = current()) text = std::to_string(w->bulletsLeft) + " / " + std::to_string(w->ammo);
  // shownAmmo_ starts as a string no ammo text equals, so the first pass writes even an empty
  // text.
  if (text != shownAmmo_) {
    ammoText->setText(text);
    shownAmmo_ = text;
  }
}

void WeaponSet::showModel() {
  if (models.empty()) return;
  // Rest positions are taken on the first pass, before any dip is applied. An empty slot still
  // gets a placeholder, which keeps both lists in step.
  if (modelRest_.size() != models.size()) {
    modelRest_.clear();
    for (auto& m : models) modelRest_.push_back(m ? m->localPosition() : vec3{0});
  }
  // Down and out of view over a holster, up over a draw, a short dip through a reload.
  float drop = 0;
  // With a holster time of 0.2 and 0.05 left, drop is 0.75 and the model sits 0.75 * 0.35 = 0.2625
  // below its rest position. The draw starts at 1, where the holster ended.
  if (phase_ == WeaponPhase::Holstering && holsterTime > 0) drop = 1 - phaseLeft_ / holsterTime;
  if (phase_ == WeaponPhase::Drawing && drawTime > 0) drop = phaseLeft_ / drawTime;
  if (phase_ == WeaponPhase::Reloading) drop = 0.35f;
  for (std::size_t i = 0; i < models.size(); ++i) {
    if (!models[i]) continue;
    bool inHand = static_cast<int>(i) == current_;
    if (models[i]->gameObject().activeSelf() != inHand) models[i]->gameObject().setActive(inHand);
    if (inHand) models[i]->setLocalPosition(modelRest_[i] - vec3{0, 0.35f * std::clamp(drop, 0.0f, 1.0f), 0});
  }
}

void WeaponSet::update() {
  const float dt = Time::deltaTime();
  // Counted down before the input is read, so a reload that ends this frame lets a held automatic
  // fire in it.
  if (phase_ != WeaponPhase::Ready) {
    phaseLeft_ -= dt;
    if (phaseLeft_ <= 0) finishPhase();
  }
  if (meleeLeft_ > 0) meleeLeft_ = std::max(0.0f, meleeLeft_ - dt);
  handleInput();
  updateView(dt);
  showAmmo();
  showModel();
}

void WeaponSet::describe(Describe<WeaponSet>& d) {
  // These names are the keys scene data uses, so renaming one breaks scenes that set it.
  d.field("tableFile", &WeaponSet::tableFile)
      .field("startEntry", &WeaponSet::startEntry)
      .field("holsterTime", &WeaponSet::holsterTime)
      .field("drawTime", &WeaponSet::drawTime)
      .field("normalFov", &WeaponSet::normalFov)
      .field("zoomSpeed", &WeaponSet::zoomSpeed)
      .field("aimSpread", &WeaponSet::aimSpread)
      .field("scopeSpread", &WeaponSet::scopeSpread)
      .field("crouchSpread", &WeaponSet::crouchSpread)
      .field("proneSpread", &WeaponSet::proneSpread)
      .field("bloomRecovery", &WeaponSet::bloomRecovery)
      .field("recoilRecovery", &WeaponSet::recoilRecovery)
      .field("meleeDamage", &WeaponSet::meleeDamage)
      .field("meleeRange", &WeaponSet::meleeRange)
      .field("meleeInterval", &WeaponSet::meleeInterval)
      .field("ammoText", &WeaponSet::ammoText)
      .field("audioSource", &WeaponSet::audioSource)
      .field("emptySound", &WeaponSet::emptySound)
      .field("hitMask", &WeaponSet::hitMask)
      .field("models", &WeaponSet::models)
      .method("armEntry", &WeaponSet::armEntry)
      .method("selectEntry", &WeaponSet::selectEntry)
      .method("selectNext", &WeaponSet::selectNext)
      .method("reload", &WeaponSet::reload)
      .method("melee", &WeaponSet::melee);
}

}  // namespace platform
