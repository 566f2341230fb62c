// Particle effects, simulated on the CPU once per frame in world space. The simulation is
// deterministic: the same settings, seed and frame times give the same particles, so tests
// and the headless tools see exactly what a player would.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace qt {

struct Particle {
  Vec3 position;  // world space
  Vec3 velocity;  // world units per second
  float age = 0;
  float lifetime = 1;
  float size = 0.1f;  // current world size, for the renderer
  Color color;        // current colour, for the renderer
};

class ParticleEmitter final : public ComponentOf<ParticleEmitter> {
 public:
  // What a Play looks like. Particles start at the emitter within `radius`, fly off within
  // `spreadAngle` degrees of the emitter's up axis (180 sends them every way), slow down by
  // `drag` per second and fall by `gravity` units per second squared.
  struct Settings {
    int burstCount = 10;       // particles emitted at once by Play
    float rate = 0;            // particles per second emitted after that, while emitting
    float duration = 1;        // seconds of emission after each Play
    bool loop = false;         // emission restarts when `duration` ends, until Stop
    float lifetime = 1;        // seconds
    float speed = 2;           // start speed, world units per second
    float speedJitter = 0.5f;  // start speeds vary by up to this fraction either way
    float size = 0.1f;         // start size
    float endSize = 0;         // size at the end of a particle's life
    Color color;               // start colour
    Color endColor{1, 1, 1, 0};
    float radius = 0;
    float spreadAngle = 180;
    float gravity = 0;
    float drag = 0;
    int maxParticles = 500;
    uint32_t seed = 1;
    bool playOnCreate = false;
  };

  ParticleEmitter() = default;
  explicit ParticleEmitter(const Settings& settings) : settings_(settings) {}

  const Settings& GetSettings() const { return settings_; }
  Settings& MutableSettings() { return settings_; }
  void SetSettings(const Settings& settings) { settings_ = settings; }

  // Emits the burst and starts emission; particles already flying go on.
  void Play();
  // Ends emission; with `clear` the particles in flight vanish too, else they live out.
  void Stop(bool clear = false);
  // Emitting, or particles still alive.
  bool IsPlaying() const { return emitting_ || !particles_.empty(); }
  bool IsEmitting() const { return emitting_; }
  // How many times Play was called.
  int PlayCount() const { return playCount_; }
  const std::vector<Particle>& Particles() const { return particles_; }

  // Advances the simulation by `seconds`; the engine does this every frame with game time.
  void Simulate(float seconds);

 protected:
  void OnCreate() override;
  void OnFrame() override;

 private:
  void Emit(int count);
  float Random01();

  Settings settings_;
  std::vector<Particle> particles_;
  bool emitting_ = false;
  float emitTime_ = 0;   // seconds into the current emission
  float emitCarry_ = 0;  // fraction of a particle owed by `rate`
  int playCount_ = 0;
  uint32_t rng_ = 1;
};

}  // namespace qt
