/*
 * Play reseeds the generator and emits a burst, and Simulate carries the effect on from there.
 * Each step first moves, ages and removes the particles in flight and only then emits, so a new
 * particle stays at its start until the next step. Every random choice draws from rng_, so the
 * order of the draws in Emit is part of the repeatable result.
 */
#include "engine/particles.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"

namespace qt {
namespace {

// A fixed mix of the seed and the play number, so every burst differs yet repeats run to run.
uint32_t MixSeed(uint32_t seed, int play) {
  uint32_t x = seed ^ (static_cast<uint32_t>(play) * 0x9e3779b9u);
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  // Xorshift never leaves zero, so a zero mix would make every draw 0.
  return x ? x : 1;
}

}  // namespace

float ParticleEmitter::Random01() {
  // xorshift32: small, fast and the same on every platform.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // The top 24 bits fit a float exactly, so the largest result is 16777215 / 16777216, below 1.
  return static_cast<float>(rng_ >> 8) / 16777216.0f;
}

void ParticleEmitter::OnCreate() {
  if (settings_.playOnCreate) Play();
}

void ParticleEmitter::Play() {
  ++playCount_;
  rng_ = MixSeed(settings_.seed, playCount_);
  emitting_ = true;
  emitTime_ = 0;
  emitCarry_ = 0;
  Emit(settings_.burstCount);
}

void ParticleEmitter::Stop(bool clear) {
  emitting_ = false;
  if (clear) particles_.clear();
}

void ParticleEmitter::Emit(int count) {
  const Transform& t = GetTransform();
  Vec3 origin = t.Position();
  Quat rotation = t.Rotation();
  float cosSpread = std::cos(std::clamp(settings_.spreadAngle, 0.0f, 180.0f) * kDegToRad);
  // Particles past the cap are dropped, not owed to a later step.
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < settings_.maxParticles; ++i) {
    // A direction uniformly spread over the cap within the spread angle of local up.
    float cosTheta = 1 - Random01() * (1 - cosSpread);
    float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
    float phi = Random01() * 2 * kPi;
    Vec3 local{sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi)};
    Vec3 direction = rotation * local;
    float jitter = (Random01() * 2 - 1) * settings_.speedJitter;
    // Volume grows with the cube of distance, so the cube root spreads starts evenly: half lie
    // beyond 0.79 of the radius.
    float offset = settings_.radius * std::cbrt(Random01());
    Particle p;
    p.position = origin + direction * offset;
    p.velocity = direction * (settings_.speed * (1 + jitter));
    p.lifetime = std::max(settings_.lifetime, 1e-3f);
    p.size = settings_.size;
    p.color = settings_.color;
    particles_.push_back(p);
  }
}

void ParticleEmitter::Simulate(float seconds) {
  if (seconds <= 0) return;
  const Settings& s = settings_;
  // Held at 0 because drag 5 over 0.3 s would give -0.5 and reverse the velocity.
  float damping = s.drag > 0 ? std::max(0.0f, 1 - s.drag * seconds) : 1.0f;
  for (Particle& p : particles_) {
    p.age += seconds;
    p.velocity.y -= s.gravity * seconds;
    p.velocity = p.velocity * damping;
    p.position += p.velocity * seconds;
    float k = std::min(p.age / p.lifetime, 1.0f);
    p.size = s.size + (s.endSize - s.size) * k;
    p.color = Lerp(s.color, s.endColor, k);
  }
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                  [](const Particle& p) { return p.age >= p.lifetime; }),
                   particles_.end());

  if (!emitting_) return;
  float before = emitTime_;
  emitTime_ += seconds;
  if (s.rate > 0) {
    // Only the part of the step that falls inside the emission counts.
    float span = s.loop ? seconds : std::max(0.0f, std::min(emitTime_, s.duration) - before);
    // At rate 30 and steps of 0.05 s, 1.5 are owed: one is emitted, 0.5 carries over, and the next
    // step emits two.
    emitCarry_ += s.rate * span;
    int count = static_cast<int>(emitCarry_);
    emitCarry_ -= static_cast<float>(count);
    Emit(count);
  }
  if (emitTime_ >= s.duration) {
    if (s.loop && s.duration > 0) {
      // The overshoot counts towards the next round; a step spanning several durations still emits
      // one burst.
      emitTime_ = std::fmod(emitTime_, s.duration);
      Emit(s.burstCount);
    } else {
      emitting_ = false;
    }
  }
}

void ParticleEmitter::OnFrame() { Simulate(Object().GetEngine().GetTime().gameDelta); }

}  // namespace qt
