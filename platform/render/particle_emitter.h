#pragma once
// Simple particles: camera-facing squares born at the emitter with a spread of directions,
// fading from a start to an end colour over their life. They move on game time, so a paused
// game freezes smoke and sparks too. The emitter has its own generator so particles never
// change the game's seeded random sequence.
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {

class ParticleEmitter : public Behaviour {
 public:
  float rate = 10;           // particles per second while playing
  float lifetime = 1;        // seconds
  float speed = 2;           // metres per second along the emission direction
  float spread = 30;         // cone half-angle in degrees around the object's up axis
  float startSize = 0.2f;
  float endSize = 0.2f;
  Colour startColour{1, 1, 1, 1};
  Colour endColour{1, 1, 1, 0};
  vec3 gravity{0, 0, 0};
  int maxParticles = 200;
  float duration = 0;         // seconds of emission per play; 0 = until stopped
  bool playOnAwake = true;

  struct Particle {
    vec3 position;
    vec3 velocity;
    float age = 0;
    float life = 1;
  };

  void awake() override;
  void update() override;

  void play();
  void stop();  // stops emitting; live particles finish their life
  void clear();
  // Births `count` particles now (bursts: muzzle flashes, blasts).
  void emit(int count);
  bool isPlaying() const { return playing_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  // Size and colour of a particle at its age.
  float sizeOf(const Particle& p) const;
  Colour colourOf(const Particle& p) const;
  // Steps the simulation (update() calls it with the frame's game delta).
  void simulate(float dt);

  static void describe(Describe<ParticleEmitter>& d);

 private:
  float random01();
  std::vector<Particle> particles_;
  bool playing_ = false;
  float playedFor_ = 0;
  float owed_ = 0;  // fractional births carried between frames
  uint32_t seed_ = 0x9e3779b9u;
};

}  // namespace platform
