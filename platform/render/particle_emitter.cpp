/*
 * Births, moves and retires the particles of one emitter. Each update() passes the frame's delta
 * to simulate(), which ages and moves the living, drops the expired and turns the elapsed time
 * into whole births through emit(). play() and stop() gate only those timed births, so a direct
 * emit() works while stopped too.
 */
#include "platform/render/particle_emitter.h"

#include "platform/core/game_object.h"
#include "platform/core/time.h"

namespace platform {

void ParticleEmitter::awake() {
  // Emitters of one template still differ from each other.
  seed_ ^= static_cast<uint32_t>(instanceId() * 2654435761u);
  if (playOnAwake) play();
}

void ParticleEmitter::update() { simulate(Time::deltaTime()); }

void ParticleEmitter::play() {
  playing_ = true;
  // A restart clears the duration clock and the fractional birth but leaves living particles
  // alone.
  playedFor_ = 0;
  owed_ = 0;
}

void ParticleEmitter::stop() { playing_ = false; }

void ParticleEmitter::clear() { particles_.clear(); }

float ParticleEmitter::random01() {
  seed_ ^= seed_ << 13;
  seed_ ^= seed_ >> 17;
  seed_ ^= seed_ << 5;
  // The low 24 bits fit a float exactly, so the result runs from 0 to 1 with both ends possible.
  return static_cast<float>(seed_ & 0xffffff) / static_cast<float>(0xffffff);
}

void ParticleEmitter::emit(int count) {
  const Transform& t = transform();
  vec3 origin = t.position();
  quat rot = t.rotation();
  float cone = glm::radians(std::clamp(spread, 0.0f, 180.0f));
  // The cap is checked before each birth: a burst of 50 with 180 of 200 alive adds 20.
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < std::max(0, maxParticles); ++i) {
    // Uniform over the spherical cap of the cone.
    float cosTheta = 1 - random01() * (1 - std::cos(cone));
    float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
    float phi = random01() * 6.2831853f;
    vec3 local(sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi));
    Particle p;
    p.position = origin;
    p.velocity = rot * local * speed;
    // The floor keeps age / life a valid division when lifetime is zero or negative.
    p.life = std::max(lifetime, 1e-3f);
    particles_.push_back(p);
  }
}

void ParticleEmitter::simulate(float dt) {
  if (dt < 0) dt = 0;
  for (auto& p : particles_) {
    p.age += dt;
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
  }
  // Runs before the births, so expired particles free room under the cap and newborns start at age
  // 0.
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
  if (!playing_) return;
  playedFor_ += dt;
  float emitting = dt;
  if (duration > 0 && playedFor_ >= duration) {
    // Counts only the part of the step inside the duration: with duration 1, a 0.1 step that ends
    // at 1.05 emits for 0.05.
    emitting = std::max(0.0f, dt - (playedFor_ - duration));
    playing_ = false;
  }
  owed_ += std::max(0.0f, rate) * emitting;
  // Rate 10 at 0.016 s owes 0.16 a step, so the seventh step reaches 1.12, births one and carries
  // 0.12.
  int births = static_cast<int>(owed_);
  owed_ -= static_cast<float>(births);
  emit(births);
}

float ParticleEmitter::sizeOf(const Particle& p) const { return math::lerp(startSize, endSize, p.age / p.life); }

Colour ParticleEmitter::colourOf(const Particle& p) const { return Colour::lerp(startColour, endColour, math::clamp01(p.age / p.life)); }

void ParticleEmitter::describe(Describe<ParticleEmitter>& d) {
  d.field("rate", &ParticleEmitter::rate)
      .field("lifetime", &ParticleEmitter::lifetime)
      .field("speed", &ParticleEmitter::speed)
      .field("spread", &ParticleEmitter::spread)
      .field("startSize", &ParticleEmitter::startSize)
      .field("endSize", &ParticleEmitter::endSize)
      .field("startColour", &ParticleEmitter::startColour)
      .field("endColour", &ParticleEmitter::endColour)
      .field("gravity", &ParticleEmitter::gravity)
      .field("maxParticles", &ParticleEmitter::maxParticles)
      .field("duration", &ParticleEmitter::duration)
      .field("playOnAwake", &ParticleEmitter::playOnAwake)
      .method("play", &ParticleEmitter::play)
      .method("stop", &ParticleEmitter::stop)
      .method("clear", &ParticleEmitter::clear)
      .method("emit", &ParticleEmitter::emit);
}

}  // namespace platform
