// The character riding on the piece and the refusal marker left on a missing floor cell.
#include <gtest/gtest.h>

#include <vector>

#include "engine/animator.h"
#include "engine/sprite_renderer.h"
#include "game/player/character.h"
#include "game/player/error_block_control.h"
#include "stage_fixture.h"

namespace qt {
namespace {

using testing_stage::StageText;
using testing_stage::StageWorld;

// Loads small text stages, runs them frame by frame, and checks the character that stands over the
// piece and the markers that refused rolls leave. The first test starts its move directly with
// StartMove and waits with Settle. The second swipes with the pointer and passes every frame from
// the press on through one local helper, since its lifetime and blink counts hold only if no frame
// is skipped.
TEST(Character, StandsOneUnitAboveThePieceUnrotatedAtStart) {
  StageWorld w;
  // The template's own placement must not matter.
  w.assets.character->GetTransform().SetPosition({5, 5, 5});
  w.assets.character->GetTransform().SetRotation(Quat::Euler(0, 90, 30));
  ASSERT_TRUE(w.Load(StageText({{-1, "####\n####\n####\n####\n"}, {0, "....\n..P.\n....\n....\n"}}),
                     [](Engine& e) { e.CreateObject("Char"); }));
  w.stepper.Step();
  EXPECT_EQ(w.engine.Find("Char"), nullptr) << "the editing placeholder is gone";
  // The last map row is z = 0, so the second of four rows is z = 2; column 2 gives x = 2, and the
  // piece's layer 0 puts the character at y = 1.
  EXPECT_EQ(w.Character().Position(), (Vec3{2, 1, 2}));
  EXPECT_EQ(w.Character().Rotation(), Quat::Identity());

  Character& c = *w.Move().CharBufChar;
  EXPECT_EQ(&c.Object(), w.Move().CharBuf.Get());
  EXPECT_EQ(c.playermove.Get(), &w.Move());
  EXPECT_EQ(c.blockObserver.Get(), &w.Board());
  EXPECT_EQ(c.playerblocklist.Get(), &w.Piece());
  ASSERT_NE(c.anim.Get(), nullptr);

  w.StartMove(Vec3::Forward());
  EXPECT_TRUE(c.anim->GetBool("JumpStart"));
  w.Settle();
  EXPECT_FALSE(c.anim->GetBool("JumpStart"));
  EXPECT_EQ(w.Character().Position(), (Vec3{2, 1, 3}));
}

struct MarkerLife {
  ObjectRef object;
  int frames = 0;  // frames at whose end it was alive, the one that made it included
  int blinks = 0;  // times its alpha went down to 0
  float lastAlpha = 0;
  // Whether the previous frame was already transparent, so that a blink lasting several frames
  // counts once.
  bool low = false;
};

// Two refused rolls in quick succession, each leaving its own marker, watched every frame.
TEST(RefusalMarker, BlinksThreeTimesAndIsGoneAfterSixTenthsOfASecond) {
  StageWorld w;
  ASSERT_TRUE(w.Load(StageText({{-1, "...\n###\n###\n"}, {0, "...\n.P.\n...\n"}}, 0.1)));
  w.stepper.Step(2);
  std::vector<MarkerLife> markers;
  auto frame = [&] {
    w.stepper.Step();
    std::vector<ErrorBlockControl*> found;
    w.engine.FindComponents(found);
    for (ErrorBlockControl* e : found) {
      bool known = false;
      for (const MarkerLife& m : markers) known = known || m.object.Get() == &e->Object();
      // Enters with zero frames; the loop below counts this same frame and makes it 1.
      if (!known) markers.push_back({&e->Object()});
    }
    for (MarkerLife& m : markers) {
      SceneObject* o = m.object.Get();
      // A destroyed marker reads as null and keeps its final counts and alpha for the checks at
      // the end.
      if (!o) continue;
      ++m.frames;
      float a = o->FindOwn<SpriteRenderer>()->GetColor().a;
      if (a < 0.01f && !m.low) ++m.blinks;
      m.low = a < 0.01f;
      m.lastAlpha = a;
    }
  };
  auto swipeForward = [&] {
    Vec2 at{540, 960};
    w.stepper.Press(at);
    frame();
    for (int i = 0; i < 5; ++i) {
      at += Vec2{0, 40};
      w.stepper.MoveTo(at);
      frame();
    }
    w.stepper.Release(at);
    frame();
  };
  swipeForward();
  ASSERT_EQ(markers.size(), 1u);
  // The roll from z = 1 aimed at z = 2, where the top map row has no floor.
  EXPECT_EQ(markers[0].object->GetTransform().Position(), (Vec3{1, -1 + 0.5001f, 2}));
  while (w.Move().ismove) frame();
  frame();
  swipeForward();
  ASSERT_EQ(markers.size(), 2u) << "the second refusal made its own marker";
  EXPECT_TRUE(markers[0].object) << "while the first still blinks";
  // One second, well past the 36 frames expected of a marker, so the later one must be gone too.
  for (int i = 0; i < 60; ++i) frame();
  for (const MarkerLife& m : markers) {
    EXPECT_FALSE(m.object) << "destroyed";
    EXPECT_EQ(m.blinks, 3);
    EXPECT_GT(m.lastAlpha, 0.95f) << "nearly opaque again in its last frame";
    EXPECT_NEAR(m.frames, 36, 1) << "0.6 s at 60 frames a second";
  }
}

}  // namespace
}  // namespace qt
