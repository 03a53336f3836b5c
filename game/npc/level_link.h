#pragma once
// What the fight tells the level it is part of, and the little it reads back: the kill and
// casualty counters, the objectives left, the outcome check and the on-foot rig the last-kill
// finale hides. The loaded scene's LevelManager answers it; a test may set a stand-in with
// setCurrent. With neither, kills and casualties are counted nowhere and the fight goes on.
namespace platform {
class Camera;
class GameObject;
class ShooterPlayer;
class WeaponSet;
}  // namespace platform

namespace game {

class LevelLink {
 public:
  virtual ~LevelLink() = default;

  // The stand-in set with setCurrent, else the loaded scene's LevelManager, else null.
  static LevelLink* current();
  static void setCurrent(LevelLink* link) { current_ = link; }
  // Clears the current link only when it is this one (a new level may already have taken over).
  static void clear(LevelLink* link) {
    if (current_ == link) current_ = nullptr;
  }

  // An enemy died: `killed` goes up by one and the counter on the screen follows.
  virtual void EnemyKilled() = 0;
  // A civilian died in the free-mode chapter: the counter shows the casualties.
  virtual void CivilianKilled() = 0;
  // Decide the level's outcome now (won, lost, or play on).
  virtual void OnLevelCheck(bool isFPSDeath) = 0;
  virtual int killed() const = 0;
  // The current level's kill target (its `kills`).
  virtual int levelKills() const = 0;
  // The current chapter is a free-mode one.
  virtual bool isFreeModeChapter() const = 0;
  virtual int chapterIndex() const = 0;
  virtual int& Objectives() = 0;
  virtual int& civilainCasualityCount() = 0;
  // The on-foot rig: the shooter character, its weapon set, the scene object that is the player
  // now, and the two on-foot cameras. Any of them may be null.
  virtual platform::ShooterPlayer* fPSPlayer() const = 0;
  virtual platform::WeaponSet* playerWeapons() const = 0;
  virtual platform::GameObject* PlayerMain() const = 0;
  virtual platform::Camera* FpsCamera() const = 0;
  virtual platform::Camera* WeaponCamera() const = 0;

 private:
  static inline LevelLink* current_ = nullptr;
};

}  // namespace game
