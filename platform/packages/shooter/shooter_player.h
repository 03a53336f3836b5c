#pragma once
// The on-foot player: hit points, death, bullet time, the crosshair and the input snapshot its
// walker and weapon set read. It knows the game only through ShooterListener.
//
// Scene data:
//   - type: ShooterPlayer
//     hitPoints: 100
//     maxHitPoints: 100
//     regenerationRate: 0     # hit points a second after regenerationDelay; 0 = none
//     crawlTimeScale: 0.0001  # the game's time scale once the player is dead
//     bulletTimeScale: 0.3
//     bulletTimeLength: 5     # seconds of real time a "Bullet Time" press lasts
//     crosshair: "@crosshair:Image"
//     crosshairColour: [1, 1, 1, 1]
//     crosshairEnemyColour: [1, 0, 0, 1]
//     tintCrosshair: false    # tint it here each frame (scenes without the game's own tinting)
//     healthText: "@health:Text"
//     hurtSound: "clip:hurt"  # optional, played on the audio source of the object
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/assets.h"
#include "platform/packages/shooter/shooter_input.h"
#include "platform/packages/shooter/shooter_listener.h"

namespace platform {

namespace ui {
class Graphic;
class Text;
}  // namespace ui
class PlayerWalker;
class WeaponSet;
class AudioSource;

class ShooterPlayer final : public Behaviour {
 public:
  float hitPoints = 100;
  float maxHitPoints = 100;
  float regenerationRate = 0;
  float regenerationDelay = 5;
  float crawlTimeScale = 0.0001f;
  float bulletTimeScale = 0.3f;
  float bulletTimeLength = 5;
  Ref<ui::Graphic> crosshair;
  Colour crosshairColour{1, 1, 1, 1};
  Colour crosshairEnemyColour{1, 0, 0, 1};
  bool tintCrosshair = false;
  Ref<ui::Text> healthText;
  Asset<AudioClip> hurtSound;
  // Set while the game restarts the level; the input mapping holds fire off meanwhile.
  bool restarting = false;

  // Filled by the game's input mapping each frame, before the player's update.
  ShooterInput input;

  // Takes `amount` hit points (non-finite or non-positive amounts do nothing); a dead player
  // takes no more. The attacker may be null.
  void damage(float amount, GameObject* attacker, bool melee);
  // The "Damage" message form, for shots that strike the body.
  void Damage(float amount);
  bool isDead() const { return dead_; }
  // Back to full health, alive (a level restart).
  void revive();

  // Slows the game to bulletTimeScale for `seconds` of real time, then puts back the time scale
  // it found, unless something else changed the scale meanwhile (a pause keeps its own). A new
  // call while one runs extends it.
  void bulletTime(float seconds);
  bool inBulletTime() const { return bulletTimeLeft_ > 0; }

  // Tints the crosshair: the enemy colour when `enemy`, the normal one otherwise.
  void setCrosshairEnemy(bool enemy);
  bool crosshairOnEnemy() const { return crosshairEnemy_; }
  // Whether a character (layer 13) is the first thing on the line from the view's centre, up
  // to `distance` metres.
  bool enemyUnderCrosshair(float distance = 20000) const;

  void addListener(ShooterListener* l);
  void removeListener(ShooterListener* l);
  const std::vector<ShooterListener*>& listeners() const { return listeners_; }

  PlayerWalker* walker() const;
  WeaponSet* weapons() const;

  void onEnable() override;
  void update() override;
  void lateUpdate() override;
  static void describe(Describe<ShooterPlayer>& d);

 private:
  void die();
  bool dead_ = false;
  bool crosshairEnemy_ = false;
  float bulletTimeLeft_ = 0;
  float bulletTimeRestore_ = 1;
  float lastDamageTime_ = -1e9f;
  int shownHealth_ = -1;
  std::vector<ShooterListener*> listeners_;
};

}  // namespace platform
