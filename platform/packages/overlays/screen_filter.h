#pragma once
// A full-screen filter laid over the game on an interface element (stretch it over the
// canvas): HurtFlash, SlowMotionTint and ScopeVignette are its kinds. Each has a strength,
// `level()`, from 0 (nothing drawn) to 1 (drawn at `intensity`), that the operations move:
//
//   show()           rises to 1 over `fadeTime` seconds and stays
//   hide()           falls to 0 over `fadeTime`
//   showFor(s)       show(), then hide() after s seconds (s <= 0: `duration`)
//   flash()          jumps to 1 and falls to 0 over `duration` (a pulse)
//   setIntensity(x)  how strong 1 is (0..1; the filter's alpha or darkness)
//
// They run on real time (`realTime: true`, the default) so they play through slow motion and
// pause alike; `realTime: false` puts them on game time. A fade time of 0 is immediate.
// The filter draws children it makes itself, and only while its level is above 0.
// `showOnEnable: true` shows it whenever its object is shown.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace platform {

class GameObject;

class ScreenFilter : public Behaviour {
 public:
  float intensity = 1;
  float fadeTime = 0.2f;
  float duration = 0.5f;
  bool realTime = true;
  // show() whenever the filter's object is shown (a scope overlay object the game shows and
  // hides), starting from nothing each time.
  bool showOnEnable = false;

  void show();
  void hide();
  void showFor(float seconds);
  void flash();
  void setIntensity(float value);
  float level() const { return level_; }
  bool isShowing() const { return level_ > 0; }

  void awake() override;
  void onEnable() override;
  void lateUpdate() override;

  static void describe(Describe<ScreenFilter>& d);

 protected:
  // Makes the filter's visuals under `root` (a full-screen child, hidden while level is 0).
  virtual void build(GameObject& root) = 0;
  // Draws the filter at `strength` (level × intensity, above 0).
  virtual void apply(float strength) = 0;

 private:
  void moveTo(float goal, float seconds);
  void refresh();
  Ref<GameObject> root_;
  float level_ = 0, goal_ = 0, speed_ = 0, holdLeft_ = -1;
};


}  // namespace platform
