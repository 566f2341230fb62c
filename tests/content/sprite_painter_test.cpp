// Rounded panels and buttons are painted in parts (corners, and the rows and columns between
// them repeated): put together they must still be one clean rounded box.
#include "content/sprite_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace qt {
namespace {

struct RoundedCase {
  Vec2 size;
  float radius;
  Color fill;
};

// Pictures handed out while painting is put off have no pixels until they are painted, by
// PaintPendingSprites or by a later ask for the same picture; then they are the same rounded
// box as one painted at once, in the same texture that every holder has.
TEST(Sprites, RoundedBoxesPutOffArePaintedInPlaceLater) {
  const struct {
    const char* what;
    bool byAskingAgain;  // else by PaintPendingSprites
    Vec2 size;           // sizes no other test asks for, so that nothing is cached yet
  } cases[] = {{"painted when pending pictures are painted", false, {602, 222}},
               {"painted when asked for again", true, {604, 224}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PaintPendingSprites();  // what scenes of other tests left, so that these two are the oldest
    SpritePtr later, other;
    {
      PutOffPainting putOff;
      later = RoundedSprite(c.size, 40);
      other = RoundedSprite(c.size + Vec2{20, 20}, 40);
    }
    ASSERT_TRUE(later && later->texture);
    const Texture& t = *later->texture;
    EXPECT_EQ(t.width, static_cast<int>(c.size.x / 2));
    EXPECT_TRUE(t.rgba.empty()) << "not painted yet";
    const uint32_t version = t.version;
    if (c.byAskingAgain) {
      EXPECT_EQ(RoundedSprite(c.size, 40), later);
      EXPECT_TRUE(other->texture->rgba.empty()) << "only the picture asked for";
    } else {
      EXPECT_TRUE(PaintPendingSprites(1)) << "one painted, one left";
      EXPECT_TRUE(other->texture->rgba.empty());
    }
    ASSERT_EQ(t.rgba.size(), static_cast<size_t>(t.width * t.height * 4));
    EXPECT_GT(t.version, version) << "the renderer must send it";
    EXPECT_EQ(t.rgba[3], 0) << "a clear corner";
    const size_t centre = (static_cast<size_t>(t.height / 2 * t.width + t.width / 2)) * 4;
    EXPECT_EQ(t.rgba[centre + 3], 255) << "a solid face";
    EXPECT_FALSE(PaintPendingSprites());
    EXPECT_FALSE(other->texture->rgba.empty());
  }
}

// A block icon handed out while painting is put off is painted, when asked for by its sprite,
// into the same picture as one painted at once; a picture not waiting is left alone.
TEST(Sprites, BlockIconsPutOffArePaintedWhenTheirSpriteAsks) {
  const Color fill{0.24f, 0.56f, 1.0f, 1};
  const SpritePtr atOnce = BlockIconSprite(FaceMark::Key, fill);
  SpritePtr later;
  {
    PutOffPainting putOff;
    later = BlockIconSprite(FaceMark::Key, fill);
  }
  ASSERT_TRUE(later && later->texture);
  const Texture& t = *later->texture;
  EXPECT_EQ(t.width, atOnce->texture->width);
  EXPECT_EQ(t.height, atOnce->texture->height);
  EXPECT_EQ(later->pixels.width, atOnce->pixels.width) << "the whole picture";
  EXPECT_TRUE(t.rgba.empty()) << "not painted yet";
  const uint32_t version = t.version;
  EXPECT_TRUE(PaintIfPending(*later));
  EXPECT_GT(t.version, version) << "the renderer must send it";
  EXPECT_EQ(t.rgba, atOnce->texture->rgba);
  EXPECT_FALSE(PaintIfPending(*later)) << "painted once";
  EXPECT_FALSE(PaintIfPending(*atOnce));
}

TEST(Sprites, RoundedBoxesAreWholeSymmetricAndLippedAtEverySize) {
  const RoundedCase cases[] = {
      {{940, 1320}, 120, {1, 1, 1, 1}},            // the clear screen's panel
      {{560, 180}, 72, {1, 1, 1, 1}},              // a wide button
      {{170, 130}, 52, {0.33f, 0.58f, 0.95f, 1}},  // a stage button, coloured
      {{60, 300}, 20, {1, 1, 1, 1}},               // tall and thin
      {{40, 40}, 16, {1, 1, 1, 1}},                // too small to repeat anything
  };
  for (const RoundedCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.size.x) + "x" + std::to_string(c.size.y));
    SpritePtr sprite = RoundedSprite(c.size, c.radius, c.fill);
    ASSERT_TRUE(sprite && sprite->texture);
    const Texture& t = *sprite->texture;
    ASSERT_EQ(t.width, static_cast<int>(c.size.x / 2));
    ASSERT_EQ(t.height, static_cast<int>(c.size.y / 2));
    auto at = [&](int x, int y, int k) {
      return static_cast<int>(
          t.rgba[(static_cast<size_t>(y * t.width + x)) * 4 + static_cast<size_t>(k)]);
    };
    for (int y : {0, t.height - 1})
      for (int x : {0, t.width - 1}) EXPECT_EQ(at(x, y, 3), 0) << "corner " << x << "," << y;
    // The face at the centre is the fill; the lip along the bottom is darker.
    const float fill[3] = {c.fill.r, c.fill.g, c.fill.b};
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(at(t.width / 2, t.height / 2, k), fill[k] * 255, 1) << "channel " << k;
    EXPECT_EQ(at(t.width / 2, t.height / 2, 3), 255);
    // The lip shows between the box's bottom edge and the face's, 0.02 and 0.09 of the shorter
    // side up.
    int lip = static_cast<int>(0.055f * static_cast<float>(std::min(t.width, t.height)));
    EXPECT_LT(at(t.width / 2, lip, 0), at(t.width / 2, t.height / 2, 0) - 20);
    EXPECT_GT(at(t.width / 2, lip, 3), 200);
    // Mirrored left to right, pixel for pixel (but for rounding).
    int worst = 0;
    for (int y = 0; y < t.height; ++y)
      for (int x = 0; x < t.width / 2; ++x)
        for (int k = 0; k < 4; ++k)
          worst = std::max(worst, std::abs(at(x, y, k) - at(t.width - 1 - x, y, k)));
    EXPECT_LE(worst, 1);
  }
}

}  // namespace
}  // namespace qt
