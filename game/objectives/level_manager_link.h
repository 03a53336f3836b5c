#pragma once
// The link the objectives use in the gameplay scene: the scene's LevelManager, read and called
// as it is. ObjectiveLink::current() falls back to it whenever no other link is installed.
#include "game/objectives/objective_link.h"

namespace game {

class LevelManager;

class LevelManagerLink final : public ObjectiveLink {
 public:
  // The link over the live controller, or null when the scene has none.
  static ObjectiveLink* ofScene();

  int& Objectives() override;
  int Current() const override;
  bool isRFPS() const override;
  PlayerType playerType() const override;
  const std::vector<std::string>& Instruction() const override;
  LevelData* levelAt(int index) const override;
  platform::GameObject* element(Element e) const override;
  platform::Transform* SpawnPoint() const override;
  platform::Transform* endCutsceneTransform() const override;
  platform::Animation* playerAnimationComponent() const override;
  void OnLevelCheck(bool isFPSDeath) override;
  void Fade(float duration, float delay) override;
  void SpawnPlayer() override;
  void crosshire(bool active) override;
  void MakeMeAShooter() override;
  void UpdateCoins() override;
  void ButtonsManager(PlayerType desiredPlayerType, bool value) override;
  void pointArrowAt(platform::Transform* destination) override;
  void bikeExit() override;
  bool isBike(const platform::GameObject& object) const override;
  bool isDog(const platform::GameObject& object) const override;
  void getOut(platform::GameObject& object) override;
  void setDogJoystick(bool on) override;
  platform::GameObject* dogCamHolder() const override;
  platform::GameObject* dogJawThing(int index) const override;
  std::string dogBarkingAnimation() const override;

 private:
  LevelManager& lm() const;
};

}  // namespace game
