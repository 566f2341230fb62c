/*
 * Drives particle emitters frame by frame and checks how many particles live, where they are and
 * whether equal seeds repeat. The fixture builds each emitter on its own object, Play releases a
 * burst at once, and Engine::Frame then ages and moves the particles. Emitting and playing are
 * separate states: an emitter plays on until its last particle is gone.
 */
#include "engine/particles.h"

#include <gtest/gtest.h>

#include "engine/engine.h"

namespace qt {
namespace {

class ParticlesTest : public ::testing::Test {
 protected:
  ParticleEmitter& AddEmitter(const ParticleEmitter::Settings& settings, Vec3 position = {}) {
    SceneObject& o = engine.CreateObject("fx");
    o.GetTransform().SetPosition(position);
    return o.AddComponent<ParticleEmitter>(settings);
  }

  Engine engine;
};

TEST_F(ParticlesTest, PlayEmitsABurstThatLivesOutItsLifetime) {
  ParticleEmitter::Settings settings;
  settings.burstCount = 12;
  settings.lifetime = 0.5f;
  settings.duration = 0.2f;
  ParticleEmitter& fx = AddEmitter(settings);
  EXPECT_FALSE(fx.IsPlaying());
  EXPECT_EQ(fx.PlayCount(), 0);

  fx.Play();
  // A second Play adds to the first burst instead of replacing it: 12 + 12 = 24 particles.
  fx.Play();
  EXPECT_EQ(fx.PlayCount(), 2);
  EXPECT_EQ(fx.Particles().size(), 24u);
  engine.Frame(0.3f);  // emission is over, the particles fly on
  EXPECT_FALSE(fx.IsEmitting());
  EXPECT_TRUE(fx.IsPlaying());
  engine.Frame(0.3f);
  EXPECT_TRUE(fx.Particles().empty());
  EXPECT_FALSE(fx.IsPlaying());

  // The cap cuts the next burst of 12 down to 5.
  fx.MutableSettings().maxParticles = 5;
  fx.Play();
  EXPECT_EQ(fx.Particles().size(), 5u);
  fx.Stop(true);
  EXPECT_FALSE(fx.IsPlaying());
  EXPECT_EQ(fx.PlayCount(), 3);
}

TEST_F(ParticlesTest, ParticlesMoveAlongTheEmittersUpAxis) {
  ParticleEmitter::Settings settings;
  settings.spreadAngle = 0;
  settings.speedJitter = 0;
  settings.speed = 2;
  settings.lifetime = 10;
  settings.burstCount = 3;
  settings.color = {1, 0, 0, 1};
  settings.endColor = {1, 0, 0, 0};
  ParticleEmitter& fx = AddEmitter(settings, {1, 2, 3});
  fx.GetTransform().SetEulerAngles({90, 0, 0});  // up turns to forward
  // Two frames of 0.25 s at speed 2 carry a particle 1 unit along z, from (1, 2, 3) to (1, 2, 4).
  // That is 0.5 s of a 10 s lifetime, so alpha has gone a twentieth of the way from 1 to 0, to
  // 0.95.
  fx.Play();
  engine.Frame(0.25f);
  engine.Frame(0.25f);
  for (const Particle& p : fx.Particles()) {
    EXPECT_NEAR(Distance(p.position, {1, 2, 4}), 0, 1e-4f);
    EXPECT_NEAR(p.color.a, 0.95f, 1e-5f);
  }
}

TEST_F(ParticlesTest, SameSeedGivesTheSameParticles) {
  ParticleEmitter::Settings settings;
  settings.burstCount = 8;
  settings.rate = 20;
  settings.gravity = 9.8f;
  settings.drag = 0.5f;
  settings.radius = 0.3f;
  ParticleEmitter& a = AddEmitter(settings);
  ParticleEmitter& b = AddEmitter(settings);
  // Set after a and b were added, so they keep the default seed and other alone runs on 2.
  settings.seed = 2;
  ParticleEmitter& other = AddEmitter(settings);
  for (ParticleEmitter* fx : {&a, &b, &other}) fx->Play();
  for (int i = 0; i < 20; ++i) engine.Frame(1.0f / 60);

  ASSERT_EQ(a.Particles().size(), b.Particles().size());
  EXPECT_GT(a.Particles().size(), 8u) << "the rate added particles after the burst";
  for (size_t i = 0; i < a.Particles().size(); ++i)
    EXPECT_EQ(a.Particles()[i].position, b.Particles()[i].position) << i;
  EXPECT_NE(a.Particles()[0].position, other.Particles()[0].position);
}

}  // namespace
}  // namespace qt
