/*
 * Checks the presentation components by what they leave in the scene after stepped frames:
 * transforms, anchors, a scaler's match value, a texture offset, a sprite and created objects. The
 * fixture supplies the camera and the 1/16 s frame, so expected angles, offsets and times are
 * worked out from frame counts. Values that a component reads when it starts, such as the camera's
 * place or the safe area, are set between Load() and the first step. Table-driven tests either
 * load a fresh scene for each row or keep stepping one scene, in which case the rows build on each
 * other.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/assets.h"
#include "engine/mesh_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"
#include "game/presentation/bill_board.h"
#include "game/presentation/bill_board_obsever.h"
#include "game/presentation/canvas_scaler_controller.h"
#include "game/presentation/field_control.h"
#include "game/presentation/kiteretu_wipe.h"
#include "game/presentation/main_c.h"
#include "game/presentation/move_arrow81.h"
#include "game/presentation/roulette.h"
#include "game/presentation/set_canvas_bounds.h"
#include "game/presentation/tex_scroll.h"
#include "overlay_fixture.h"

namespace qt {
namespace {

using testing_overlay::OverlayScene;

// Compares axis by axis, so eps bounds the error on each axis and not the distance.
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class PresentationTest : public OverlayScene {
 protected:
  Transform& Named(const char* name) { return engine.Find(name)->GetTransform(); }
  // Call it after Load() and before the first step: the camera has to stand in its place before
  // main_C starts and takes its offset from there.
  void FollowingCamera() {
    SceneObject& camera = *engine.Find("Main Camera");
    camera.GetTransform().SetPosition({1, 8, -6});
    camera.AddComponent<main_C>();
  }
};

TEST_F(PresentationTest, CameraKeepsItsStartingOffsetFromThePlayerAtTheEndOfEveryFrame) {
  Load([](Engine& e) {
    SceneObject& piece = e.CreateObject("Player 1");
    piece.SetTag("Player");
    piece.GetTransform().SetPosition({2, 0, 1});
  });
  FollowingCamera();
  stepper.Step();
  Transform& piece = Named("Player 1");

  // The offset is the camera's start minus the piece's: {1, 8, -6} - {2, 0, 1} = {-1, 8, -7}. With
  // the piece at {3, 1, 4} the camera must therefore stand at {2, 9, -3}.
  Transform& camera = Named("Main Camera");
  // Moves made during the frame's updates (a roll's tweens) are already in by the frame's end.
  for (Vec3 to : {Vec3{3, 0, 1}, Vec3{3, 1, 4}, Vec3{-5, 0, -2}}) {
    piece.SetPosition(to);
    stepper.Step();
    ExpectNear(camera.Position() - piece.Position(), {-1, 8, -7});
  }
  EXPECT_EQ(camera.Object().FindOwn<main_C>()->offset, (Vec3{-1, 8, -7}));
}

TEST_F(PresentationTest, CameraWithoutATaggedPlayerStaysPut) {
  // The object has the player's name but no tag, so this also shows that the name alone does not
  // make the camera follow.
  Load([](Engine& e) { e.CreateObject("Player 1").GetTransform().SetPosition({4, 0, 0}); });
  FollowingCamera();
  stepper.Step(3);
  ExpectNear(Named("Main Camera").Position(), {1, 8, -6});
}

TEST_F(PresentationTest, BillboardStaysUprightAndFacesTheCameraAtAnyHeight) {
  Load([](Engine& e) {
    SceneObject& tree = e.CreateObject("Tree");
    tree.GetTransform().SetPosition({2, 1, 3});
    // Three different factors make a mirrored or swapped axis visible in the last check.
    tree.GetTransform().SetLocalScale({2, 3, 1});
    tree.AddComponent<BillBoard>();
  });
  Transform& tree = Named("Tree");
  Transform& camera = Named("Main Camera");
  // The last position is 499 above the tree and just 0.5 to its side, the hardest case for staying
  // upright: the direction must still come out as {1, 0, 0}.
  for (Vec3 at : {Vec3{2, 1, -5}, Vec3{6, 30, 3}, Vec3{-4, -20, 9}, Vec3{2.5f, 500, 3}}) {
    camera.SetPosition(at);
    stepper.Step();
    ExpectNear(tree.Up(), Vec3::Up());
    // Dropping the height difference leaves the horizontal direction from the tree to the camera.
    // From {6, 30, 3} that is {4, 0, 0}, normalized to {1, 0, 0}.
    Vec3 flat = Vec3{at.x - 2, 0, at.z - 3}.Normalized();
    ExpectNear(tree.Forward(), flat);
  }
  // Mirrored once at its start, never again.
  ExpectNear(tree.LocalScale(), {-2, 3, 1});
}

TEST_F(PresentationTest, VaneTurnsFiveDegreesPerMoveAndAFullTurnIn72) {
  Load([](Engine& e) { e.CreateObject("Vane").AddComponent<BillBoardObsever>(); });
  BillBoardObsever& vane = *engine.Find("Vane")->FindOwn<BillBoardObsever>();
  // No frame is stepped, since countmove() turns the vane itself: 18 calls of 5 degrees make 90,
  // and the 54 calls below complete 360.
  for (int i = 0; i < 18; ++i) vane.countmove();
  ExpectNear(vane.GetTransform().Forward(), Vec3::Right());  // 90 degrees about up
  for (int i = 18; i < 72; ++i) vane.countmove();
  ExpectNear(vane.GetTransform().Forward(), Vec3::Forward());
  ExpectNear(vane.GetTransform().Up(), Vec3::Up());
}

// One row of the safe area test: the screen and the area in pixels, then the expected anchors as
// fractions from 0 to 1.
struct SafeCase {
  Vec2 screen;
  Rect area;
  Vec2 min, max;
};

TEST_F(PresentationTest, SafeAreaAnchorsAreTheAreaAsFractionsOfTheScreen) {
  // The lower anchor is the area's corner divided by the screen, the upper one is corner plus
  // size. In the second row (102 + 2202) / 2436 = 2304 / 2436 at the top; in the third 63 + 1062 =
  // 1125 reaches the full height and gives 1.
  const SafeCase cases[] = {
      {{1080, 1920}, {0, 0, 1080, 1920}, {0, 0}, {1, 1}},
      {{1125, 2436}, {0, 102, 1125, 2202}, {0, 102.0f / 2436}, {1, 2304.0f / 2436}},
      {{2436, 1125}, {132, 63, 2172, 1062}, {132.0f / 2436, 63.0f / 1125}, {2304.0f / 2436, 1}},
  };
  for (const SafeCase& c : cases) {
    Load(
        [](Engine& e) {
          SceneObject& o = e.CreateObject("SafeArea");
          o.AddComponent<UiRect>().sizeOffset = {0, 0};
          o.AddComponent<SetCanvasBounds>();
        },
        c.screen);
    // Set before the first step, because the component takes the area once, when it starts.
    engine.GetInput().SetSafeArea(c.area);
    stepper.Step();
    UiRect& rect = *engine.Find("SafeArea")->FindOwn<UiRect>();
    EXPECT_NEAR(rect.anchorMin.x, c.min.x, 1e-6f);
    EXPECT_NEAR(rect.anchorMin.y, c.min.y, 1e-6f);
    EXPECT_NEAR(rect.anchorMax.x, c.max.x, 1e-6f);
    EXPECT_NEAR(rect.anchorMax.y, c.max.y, 1e-6f);
    // A later change of the screen does not move it.
    engine.GetInput().SetSafeArea({0, 0, c.screen.x, c.screen.y / 2});
    // Anchors that followed the new, half-height area would have their upper y at 0.5.
    stepper.Step();
    EXPECT_NEAR(rect.anchorMax.y, c.max.y, 1e-6f);
  }
}

TEST_F(PresentationTest, ScalerFollowsTheWidthOnlyOnScreensTwiceAsTallAsWide) {
  // The limit itself counts as tall: 2160 / 1080 is exactly 2 and gives 0, while 2000 / 1080 is
  // about 1.85 and keeps the 0.5 set in the scene.
  const struct {
    Vec2 screen;
    float match;
  } cases[] = {{{1080, 1920}, 0.5f},
               {{1080, 2160}, 0},
               {{1125, 2436}, 0},
               {{1080, 2000}, 0.5f},
               {{1920, 1080}, 0.5f}};
  for (const auto& c : cases) {
    Load(
        [](Engine& e) {
          SceneObject& o = e.CreateObject("Canvas");
          o.AddComponent<UiRect>();
          o.AddComponent<Canvas>();
          o.AddComponent<CanvasScaler>().matchValue = 0.5f;
          o.AddComponent<CanvasScalerController>();
        },
        c.screen);
    stepper.Step();
    EXPECT_EQ(engine.Find("Canvas")->FindOwn<CanvasScaler>()->matchValue, c.match)
        << c.screen.x << " x " << c.screen.y;
  }
}

TEST_F(PresentationTest, FieldControlSlowsEachLaterObjectAndReverseTurnsBack) {
  Load([](Engine& e) {
    SceneObject& field = e.CreateObject("Field");
    auto& control = field.AddComponent<FieldControl>();
    for (const char* name : {"A", "B", "C"}) control.rotateObject.push_back(&e.CreateObject(name));
    // Entries pair with rotateObject by position, so the middle one turns B the other way.
    control.Reverse = {false, true, false};
  });
  stepper.Step(16);  // one second
  // 10, 10 / 3.25 and 10 / 5.5 degrees per second with the defaults.
  const struct {
    const char* name;
    float degrees;
  } cases[] = {{"A", 10}, {"B", -10 / 3.25f}, {"C", 10 / 5.5f}};
  for (const auto& c : cases) {
    Vec3 f = Named(c.name).Forward();
    // The angle about the up axis, measured from forward towards right.
    EXPECT_NEAR(std::atan2(f.x, f.z) * kRadToDeg, c.degrees, 1e-3f) << c.name;
  }
}

TEST_F(PresentationTest, RouletteTurnsByItsAnglePerFrameWhateverTheFrameLength) {
  Load([](Engine& e) { e.CreateObject("Wheel").AddComponent<roulette>().speed = 3; });
  stepper.Step(10);
  // Frames eight times as long must not change the step: 10 + 5 frames at 3 degrees make 45,
  // whatever time they cover.
  stepper.SetFrameTime(0.5f);
  stepper.Step(5);
  Vec3 up = Named("Wheel").Up();
  // The wheel turns in the plane of the screen, so the angle is read from how far its up vector
  // leans towards negative x.
  EXPECT_NEAR(std::atan2(-up.x, up.y) * kRadToDeg, 45, 1e-3f);
}

// Under the system's reduced motion the decorations stand still and the rules' motion is untouched.
TEST_F(PresentationTest, DecorationsStandStillUnderReducedMotion) {
  // Switched on before the scene exists, so not even the first frame may turn anything.
  engine.GetInput().SetReducedMotion(true);
  Load([](Engine& e) {
    e.CreateObject("Wheel").AddComponent<roulette>().speed = 3;
    SceneObject& field = e.CreateObject("Field");
    field.AddComponent<FieldControl>().rotateObject.push_back(&e.CreateObject("A"));
  });
  stepper.Step(16);
  ExpectNear(Named("Wheel").Up(), Vec3::Up());
  ExpectNear(Named("A").Forward(), Vec3::Forward());
  engine.GetInput().SetReducedMotion(false);  // the setting turned off: they turn again
  stepper.Step(1);
  // One frame turns the wheel by 3 degrees, which moves the tip of its up vector by about 0.05,
  // well over the limit.
  EXPECT_GT((Named("Wheel").Up() - Vec3::Up()).Length(), 1e-3f);
}

TEST_F(PresentationTest, ArrowPointsAtItsTargetFromWhereverItIs) {
  Load([](Engine& e) {
    SceneObject& arrow = e.CreateObject("Arrow");
    arrow.AddComponent<MoveArrow81>().Taget = {4, 0, 4};
  });
  Transform& arrow = Named("Arrow");
  for (Vec3 at : {Vec3{0, 2, 0}, Vec3{4, 3, -2}}) {
    arrow.SetPosition(at);
    stepper.Step();
    // Unlike the billboard, the arrow keeps the height difference: from {0, 2, 0} the way is {4,
    // -2, 4} with length 6, so it tilts downwards.
    ExpectNear(arrow.Forward(), (Vec3{4, 0, 4} - at).Normalized());
  }
}

TEST_F(PresentationTest, TexScrollOffsetsTheSharedMaterialByTheFractionOfTimeTimesSpeed) {
  // The test keeps its own pointer to the material and can read the offset without going through a
  // renderer.
  auto material = std::make_shared<Material>("Water");
  Load([material](Engine& e) {
    SceneObject& a = e.CreateObject("A");
    a.AddComponent<MeshRenderer>(MeshKind::Plane, material);
    auto& scroll = a.AddComponent<TexScroll>();
    scroll.Speed_X = 0.5f;
    e.CreateObject("B").AddComponent<MeshRenderer>(MeshKind::Plane, material);
  });
  // The rows add up. At speed 0.5, 3 s give 1.5 and leave 0.5; 4 s give 2 and leave 0; 4.5 s give
  // 2.25 and leave 0.25.
  const struct {
    int frames;  // 16 to a second
    Vec2 offset;
  } cases[] = {{48, {0.5f, 0}}, {16, {0, 0}}, {8, {0.25f, 0}}};
  for (const auto& c : cases) {
    stepper.Step(c.frames);
    EXPECT_NEAR(material->MainTextureOffset().x, c.offset.x, 1e-5f) << engine.GetTime().gameTime;
    EXPECT_NEAR(material->MainTextureOffset().y, c.offset.y, 1e-5f);
  }
  // B has no scroller but shares the material: it is drawn with the same offset.
  EXPECT_EQ(engine.Find("B")->FindOwn<MeshRenderer>()->CommonMaterial()->MainTextureOffset(),
            material->MainTextureOffset());
  EXPECT_FALSE(material->SetTextureOffset("_BumpMap", {0.7f, 0}));
}

// Frames are told apart by the sprite's name: "0" ... "5".
std::vector<SpritePtr> Frames() {
  std::vector<SpritePtr> out;
  for (int i = 0; i < 6; ++i) {
    auto s = std::make_shared<Sprite>();
    s->name = std::to_string(i);
    out.push_back(s);
  }
  return out;
}

TEST_F(PresentationTest, WipeGrowsPlaysItsFramesAndCreatesItsFollowUpOnceAt2Point1Seconds) {
  Load([](Engine& e) {
    SceneObject& follow = e.CreateTemplate("Confetti");
    (void)follow;
    SceneObject& canvas = e.CreateObject("Canvas");
    canvas.AddComponent<UiRect>();
    canvas.AddComponent<Canvas>();
    SceneObject& wipe = e.CreateObject("Wipe", &canvas.GetTransform());
    UiRect& rect = wipe.AddComponent<UiRect>();
    // Anchored to the corner at {0, 0}, the wipe gets its place on the screen from its anchored
    // position alone.
    rect.anchorMin = rect.anchorMax = {0, 0};
    Image& image = wipe.AddComponent<Image>();
    auto& effect = wipe.AddComponent<KiteretuWipe>();
    effect.AnapokoSprites = Frames();
    effect.AnapokoImage = &image;
    effect.CompleteObject = &follow;
  });
  // The wipe is placed according to this camera, so the centre checks at the end depend on this
  // position.
  engine.Find("Main Camera")->GetTransform().SetPosition({0, 0.5f, -10});
  Image& image = *engine.Find("Wipe")->FindOwn<Image>();
  // Counts loaded objects by name. The template bears the same name, but the expected 0 in the
  // early rows shows that it is not among those visited.
  auto followUps = [&] {
    int n = 0;
    engine.VisitLoaded([&](SceneObject& o) {
      n += o.Name() == "Confetti";
      return true;
    });
    return n;
  };
  // 1/16 s frames: time t is at frame 16 t.
  const struct {
    float seconds;
    const char* frame;
    int followUps;
  } timeline[] = {{0.5f, "0", 0},    {1.5625f, "0", 0}, {2.0625f, "5", 0},
                  {2.0625f, "5", 0}, {2.125f, "5", 1},  {3.0f, "5", 1}};
  int frames = 0;
  for (const auto& t : timeline) {
    // Adding 0.5 rounds to the nearest frame: 1.5625 s is frame 25. Each row steps the difference
    // from the row before, so the times must not decrease; the repeated 2.0625 asks for 0 frames.
    int until = static_cast<int>(t.seconds * 16 + 0.5f);
    stepper.Step(until - frames);
    frames = until;
    // Stops the test here when no sprite is set, because the next line dereferences it.
    ASSERT_TRUE(image.sprite) << t.seconds;
    EXPECT_EQ(image.sprite->name, t.frame) << t.seconds;
    EXPECT_EQ(followUps(), t.followUps) << t.seconds;
  }
  ExpectNear(engine.Find("Wipe")->GetTransform().LocalScale(), {1.3f, 1.3f, 1.3f});
  // Placed over the point above the goal's: the screen's centre, for a camera looking at it.
  Rect on = engine.Find("Wipe")->FindOwn<UiRect>()->ScreenRect();
  EXPECT_NEAR(on.x + on.width / 2, 540, 0.5f);
  EXPECT_NEAR(on.y + on.height / 2, 960, 0.5f);
}

}  // namespace
}  // namespace qt
