#pragma once
// On a fleeing vehicle: it waits where it stands until the chase can start fairly, that is the
// objective has been read and confirmed and the player is sitting on the bike (the bike is
// brought up and mounted behind the objective dialog, and the world goes on at normal time
// there). Then, after `headStart` seconds of game time, its AI driver takes it away.
//
// Scene data:
//   - {type: GetawayStart, headStart: 0.5}     # next to the vehicle's CarAIDriver
//   - {type: GetawayStart, waitForRider: false} # a chase on foot: only the confirm is waited for
#include "platform/core/component.h"
#include "platform/core/routine.h"

namespace game {

class GetawayStart : public platform::Behaviour {
 public:
  bool waitForRider = true;  // the player must be on the bike (BikeDrop.opened), not just in the level
  float headStart = 0.5f;    // seconds of game time between the rider being ready and the getaway
  bool released = false;     // the vehicle is away (or was caught before it could go)

  void onEnable() override;
  void update() override;

  static void describe(platform::Describe<GetawayStart>& d);

 private:
  bool riderReady() const;
  platform::Routine release();
  bool releasing_ = false;
};

}  // namespace game
