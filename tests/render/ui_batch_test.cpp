/*
 * Builds small UI scenes in a real engine, turns them into a batch with BuildUiBatch and checks
 * the resulting vertices and draws. UiScene supplies the engine and a canvas, its Add hangs
 * components under that canvas, and QuadRect reads a quad's rectangle back out of the vertices.
 * The expected numbers all follow from a 400 x 800 screen whose centre is 200, 400, and from six
 * vertices to a quad.
 */
#include "render/ui_batch.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_clip.h"
#include "engine/ui/shine.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"

namespace qt::render {
namespace {

// The scene builder captures this, so a UiScene has to stay where it was constructed; a copy would
// leave the engine writing to the old object's canvas.
struct UiScene {
  Engine engine;
  SceneObject* canvas = nullptr;
  UiScene() {
    engine.GetInput().SetScreenSize({400, 800});
    engine.RegisterScene("S", [this](Engine& e) {
      canvas = &e.CreateObject("Canvas");
      canvas->AddComponent<UiRect>();
      canvas->AddComponent<Canvas>();
    });
    // Runs the builder above, which sets canvas; Add dereferences it, so nothing can be added
    // before this.
    engine.LoadSceneNow("S");
  }
  // The centre is an offset from the canvas's centre: {-50, 0} with size {100, 50} gives a left
  // edge at 200 - 50 - 50 = 100 and a lowest y of 400 - 25 = 375.
  template <class T>
  T& Add(const char* name, Vec2 centre, Vec2 size) {
    SceneObject& o = engine.CreateObject(name, &canvas->GetTransform());
    auto& r = o.AddComponent<UiRect>();
    r.anchoredPosition = centre;
    r.sizeOffset = size;
    return o.AddComponent<T>();
  }
};

// Relies on vertices first and first + 2 being opposite corners, the first holding the smaller x
// and y. Pass a multiple of six, or the corners come from two different quads.
Rect QuadRect(const UiBatch& b, int first) {
  const UiVertex& a = b.vertices[static_cast<size_t>(first)];
  const UiVertex& c = b.vertices[static_cast<size_t>(first + 2)];
  return {a.x, a.y, c.x - a.x, c.y - a.y};
}

TEST(UiBatch, ImagesAreQuadsOverTheirRectanglesInDrawOrder) {
  UiScene s;
  auto texture = std::make_shared<Texture>();
  texture->width = texture->height = 4;
  // 4 x 4 pixels of four bytes each.
  texture->rgba.assign(64, 255);
  auto sprite = std::make_shared<Sprite>();
  sprite->texture = texture;
  sprite->pixels = {0, 0, 2, 4};
  Image& back = s.Add<Image>("Back", {0, 0}, {400, 800});
  back.SetColor({0, 0, 1, 1});
  Image& a = s.Add<Image>("A", {-50, 0}, {100, 50});
  a.sprite = sprite;
  Image& b = s.Add<Image>("B", {50, 0}, {100, 50});
  b.sprite = sprite;
  s.Add<Image>("Clear", {0, 0}, {10, 10}).SetColor({1, 1, 1, 0});
  // A picture whose pixels are still to be painted: its size, no pixels.
  auto unpainted = std::make_shared<Sprite>();
  auto blank = std::make_shared<Texture>();
  blank->width = blank->height = 4;
  unpainted->texture = blank;
  s.Add<Image>("Unpainted", {0, 100}, {10, 10}).sprite = unpainted;

  UiBatch batch;
  BuildUiBatch(s.engine, batch);
  ASSERT_EQ(batch.vertices.size(), 18u)
      << "a fully clear image draws nothing, nor one whose picture is not painted";
  EXPECT_EQ(QuadRect(batch, 0), (Rect{0, 0, 400, 800}));
  EXPECT_EQ(QuadRect(batch, 6), (Rect{100, 375, 100, 50}));
  EXPECT_EQ(QuadRect(batch, 12), (Rect{200, 375, 100, 50}));
  EXPECT_EQ(batch.vertices[0].rgba[2], 255);
  EXPECT_EQ(batch.vertices[0].rgba[0], 0);
  // The sprite's left half of the texture.
  EXPECT_FLOAT_EQ(batch.vertices[8].u, 0.5f);
  // The plain image draws alone; the two sprites of one texture share a draw.
  ASSERT_EQ(batch.draws.size(), 2u);
  EXPECT_EQ(batch.draws[0].texture, nullptr);
  // Compares the address of the sprite's own shared pointer, not of the texture, so the sprite
  // must outlive the batch.
  EXPECT_EQ(batch.draws[1].texture, &sprite->texture);
  EXPECT_EQ(batch.draws[1].first, 6);
  EXPECT_EQ(batch.draws[1].count, 12);
}

TEST(UiBatch, TextBecomesGlyphQuadsInsideItsRectangle) {
  UiScene s;
  Text& label = s.Add<Text>("Label", {0, 0}, {300, 100});
  label.text = "MOVES 12";
  label.fontSize = 40;
  label.alignment = TextAlignment::Center;
  UiBatch batch;
  BuildUiBatch(s.engine, batch);
  // Eight characters less the blank leave seven glyphs.
  ASSERT_EQ(batch.vertices.size(), 7u * 6);
  for (const UiVertex& v : batch.vertices) {
    EXPECT_EQ(v.mode, static_cast<float>(UiMode::Text));
    // The label spans 50 to 350 across and 350 to 450 in y; the 8 allows for glyph quads reaching
    // past it.
    EXPECT_GT(v.x, 50 - 8);
    EXPECT_LT(v.x, 350 + 8);
    EXPECT_GT(v.y, 350 - 8);
    EXPECT_LT(v.y, 450 + 8);
  }
  ASSERT_EQ(batch.draws.size(), 1u);
  EXPECT_EQ(batch.draws[0].texture, &Font::Default().Atlas());
}

TEST(UiBatch, AShineAddsABandOverItsImageOnlyWhileSweeping) {
  UiScene s;
  Image& image = s.Add<Image>("Button", {0, 0}, {200, 100});
  Shine& shine = image.Object().AddComponent<Shine>();
  shine.duration = 1;
  shine.interval = 1;
  UiBatch batch;
  s.engine.Frame(0.5f);  // half way across
  BuildUiBatch(s.engine, batch);
  ASSERT_EQ(batch.vertices.size(), 12u);
  const UiVertex& band = batch.vertices[6];
  EXPECT_EQ(band.mode, static_cast<float>(UiMode::Shine));
  EXPECT_NEAR(band.p0, 0.5f, 0.05f) << "the band's centre half way across";
  // 0.5 + 0.75 = 1.25 seconds, past the one-second sweep but short of the next at 2.
  s.engine.Frame(0.75f);  // resting between sweeps
  BuildUiBatch(s.engine, batch);
  // The same batch drops from 12 vertices to 6, so a build replaces the earlier contents instead
  // of adding to them.
  EXPECT_EQ(batch.vertices.size(), 6u);
}

TEST(UiBatch, ClippedQuadsDrawApartWithTheirClipAndAnEmptyClipDrawsNothing) {
  UiScene s;
  // A 100 x 100 clip at the screen's centre holding one image, then an image outside it and a
  // clip with no room that holds another; all four images plain, as one draw would take them.
  SceneObject& clip = s.Add<RectClip>("Clip", {0, 0}, {100, 100}).Object();
  SceneObject& inside = s.engine.CreateObject("Inside", &clip.GetTransform());
  inside.AddComponent<UiRect>().sizeOffset = {300, 20};
  inside.AddComponent<Image>();
  s.Add<Image>("Outside", {0, 200}, {50, 50});
  // Zero width alone makes this clip empty, although it is 100 high.
  SceneObject& shut = s.Add<RectClip>("Shut", {0, -200}, {0, 100}).Object();
  SceneObject& hidden = s.engine.CreateObject("Hidden", &shut.GetTransform());
  hidden.AddComponent<UiRect>().sizeOffset = {50, 50};
  hidden.AddComponent<Image>();

  UiBatch batch;
  BuildUiBatch(s.engine, batch);
  ASSERT_EQ(batch.vertices.size(), 12u) << "nothing of the image in the shut clip";
  ASSERT_EQ(batch.draws.size(), 2u) << "a clip starts a draw of its own";
  EXPECT_TRUE(batch.draws[0].clipped);
  EXPECT_EQ(batch.draws[0].clip, (Rect{150, 350, 100, 100}));
  // The quad itself is whole: the device's scissor cuts it.
  EXPECT_EQ(QuadRect(batch, 0), (Rect{50, 390, 300, 20}));
  EXPECT_FALSE(batch.draws[1].clipped);
}

}  // namespace
}  // namespace qt::render
