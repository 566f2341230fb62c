/*
 * Paints the select screen's artwork in code: stage buttons, arrows, numbers, medal, panels,
 * picture frame and the five landscapes that are revealed piece by piece. Shapes are distance
 * functions, negative inside, handed to Painter::Fill from back to front, so a later fill covers
 * an earlier one. PaintWorld draws a landscape, WorldTexture keeps it, and both the whole picture
 * and its pieces are cut from that one texture. Apart from PanelSprite, the sprite functions keep
 * what they make in static storage, so repeated requests share one picture.
 */
#include "content/select_art.h"

#include <array>
#include <cstring>
#include <string>

#include "content/painter.h"
#include "content/sprite_painter.h"

namespace qt {
namespace {

using namespace paint;

// Sets the size of the painted landscape as well as the rectangles cut from it, so the two stay in
// step when it changes.
constexpr int kPiecePixels = 150;
// Sizes the colour and name tables and the caches. A further world also needs a case of its own in
// PaintWorld, whose default branch draws the last one.
constexpr int kWorldCount = 5;

const Color kWorldColors[kWorldCount] = {{0.36f, 0.70f, 0.36f, 1},
                                         {0.22f, 0.55f, 0.90f, 1},
                                         {0.38f, 0.32f, 0.72f, 1},
                                         {0.90f, 0.58f, 0.20f, 1},
                                         {0.40f, 0.66f, 0.86f, 1}};
const char* const kWorldNames[kWorldCount] = {"Green Hills", "Sunset Bay", "Starry Night",
                                              "Sand Dunes", "Snow Peaks"};

// Scales the colour channels and leaves alpha alone; factors below 1 darken.
Color Darker(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

// A stage button's face: a rounded tile with a lower lip, and a corner mark.
SpritePtr PaintButton(Color fill, int mark) {
  const int size = 96;
  Painter p(size, size, {1, 1, 1, 0});
  const Vec2 c{0.5f, 0.5f};
  p.Fill([&](Vec2 q) { return RoundBox(q, c, {0.47f, 0.47f}, 0.2f); }, Darker(fill, 0.7f));
  // The upper tile is raised by 0.03 and is 0.03 less in half height, so both tops meet at 0.97
  // while the bottoms lie at 0.03 and 0.09. The 0.06 left between them is the darker lip.
  p.Fill([&](Vec2 q) { return RoundBox(q, c + Vec2{0, 0.03f}, {0.47f, 0.44f}, 0.2f); }, fill);
  // A soft light on the upper half, so the tile reads as raised.
  p.Fill(
      [&](Vec2 q) {
        return RoundBox(q, {0.5f, 0.72f}, {0.38f, 0.16f}, 0.14f);
      },
      {1, 1, 1, 0.18f}, 0.04f);
  if (mark == 1) {
    // A check mark in a white disc, upper right.
    p.Fill([](Vec2 q) { return Circle(q, {0.78f, 0.78f}, 0.16f); }, {1, 1, 1, 1});
    p.Fill(
        [](Vec2 q) {
          // Taking the minimum of two distances joins the shapes, here the short and the long
          // stroke, which share the point (0.76, 0.72).
          return std::min(Segment(q, {0.70f, 0.79f}, {0.76f, 0.72f}, 0.028f),
                          Segment(q, {0.76f, 0.72f}, {0.87f, 0.85f}, 0.028f));
        },
        Darker(fill, 0.75f));
  } else if (mark == 2) {
    Polygon star(StarPoints({0.78f, 0.78f}, 0.17f, 0.075f));
    // Subtracting from the distance grows the shape outwards, so this white star leaves a rim of
    // 0.025 around the yellow one painted over it.
    p.Fill([&](Vec2 q) { return star(q) - 0.025f; }, {1, 1, 1, 1});
    p.Fill([&](Vec2 q) { return star(q); }, {1.0f, 0.85f, 0.2f, 1});
  }
  return WholeSprite(p.Finish("StageButton"), "StageButton", size);
}

// Paints a sky from `top` to `bottom` colour in soft horizontal bands over [y0, 1].
void Sky(Painter& p, float width, Color bottom, Color top, float y0 = 0) {
  const int bands = 8;
  for (int i = 0; i < bands; ++i) {
    // Dividing by bands - 1 makes the lowest band exactly the bottom colour and the highest
    // exactly the top colour.
    float f = static_cast<float>(i) / (bands - 1);
    float lo = y0 + (1 - y0) * static_cast<float>(i) / bands;
    float hi = y0 + (1 - y0) * static_cast<float>(i + 1) / bands;
    Color c = Lerp(bottom, top, f);
    p.Fill(
        [=](Vec2 q) {
          // Each band reaches 0.02 past its share at both ends, so that soft edges overlap instead
          // of leaving gaps. The half width is the full picture width, which keeps the side edges
          // out of view. Below y0, apart from that overlap, nothing is painted, and the caller has
          // to cover it.
          return RoundBox(q, {width / 2, (lo + hi) / 2}, {width, (hi - lo) / 2 + 0.02f}, 0);
        },
        c, i == 0 ? 0 : 0.04f);
  }
}

// The highest point lies at (cx, top): for a top of 0.55 the centre is at -0.45 and the vertical
// radius is 1. The width is the horizontal radius, so it is half of the ellipse's full breadth.
float Hill(Vec2 q, float cx, float top, float width) {
  // A broad rounded hill: an ellipse whose centre lies below the picture.
  Vec2 d{(q.x - cx) / width, q.y - (top - 1)};
  // The length is measured in a space squeezed by width, so it is scaled back by the smaller
  // radius. The result is exact in sign but approximate in distance, which is enough for an edge.
  return (d.Length() - 1) * std::min(width, 1.0f);
}

// The point is the centre of the left puff, and the cloud extends from there mostly to the right.
// Its parts are joined in one fill because the colour is slightly transparent: separate fills
// would show where they overlap.
void Cloud(Painter& p, Vec2 at, float s) {
  p.Fill(
      [=](Vec2 q) {
        return std::min(
            {Circle(q, at, 0.07f * s), Circle(q, at + Vec2{0.08f * s, 0.02f * s}, 0.09f * s),
             Circle(q, at + Vec2{0.17f * s, 0}, 0.065f * s),
             RoundBox(q, at + Vec2{0.08f * s, -0.03f * s}, {0.12f * s, 0.04f * s}, 0.04f * s)});
      },
      {1, 1, 1, 0.95f});
}

// The base is the foot of the trunk. The trunk ends at 0.11 s and the crown begins at 0.07 s, so
// the crown, painted second, hides the trunk's top.
void Tree(Painter& p, Vec2 base, float s, Color leaves) {
  p.Fill(
      [=](Vec2 q) {
        return RoundBox(q, base + Vec2{0, 0.05f * s}, {0.015f * s, 0.06f * s}, 0.01f);
      },
      {0.45f, 0.30f, 0.18f, 1});
  p.Fill([=](Vec2 q) { return Circle(q, base + Vec2{0, 0.15f * s}, 0.08f * s); }, leaves);
}

void Pine(Painter& p, Vec2 base, float s, Color leaves, bool snow) {
  for (int i = 0; i < 3; ++i) {
    // The tiers start at 0.06, 0.13 and 0.20 times s and are 0.13 s tall, so each one covers the
    // tip of the tier below by 0.06 s while getting narrower.
    float y = base.y + (0.06f + 0.07f * static_cast<float>(i)) * s;
    float w = (0.11f - 0.025f * static_cast<float>(i)) * s;
    Polygon tri({{base.x - w, y}, {base.x + w, y}, {base.x, y + 0.13f * s}});
    p.Fill([=](Vec2 q) { return tri(q); }, leaves);
    if (snow) {
      // The cap begins at 0.075 of the tier's 0.13 height, where the green is about 0.42 w to
      // either side. Its 0.45 w makes the snow overhang a little instead of letting green show at
      // the edge.
      Polygon cap({{base.x - w * 0.45f, y + 0.075f * s},
                   {base.x + w * 0.45f, y + 0.075f * s},
                   {base.x, y + 0.13f * s}});
      p.Fill([=](Vec2 q) { return cap(q); }, {1, 1, 1, 1});
    }
  }
  p.Fill(
      [=](Vec2 q) {
        return RoundBox(q, base + Vec2{0, 0.03f * s}, {0.015f * s, 0.035f * s}, 0);
      },
      {0.40f, 0.27f, 0.18f, 1});
}

void House(Painter& p, Vec2 base, float s, Color wall, Color roof, Color window) {
  p.Fill(
      [=](Vec2 q) {
        return RoundBox(q, base + Vec2{0, 0.06f * s}, {0.08f * s, 0.06f * s}, 0);
      },
      wall);
  // The roof starts at 0.115 s, just under the wall's top at 0.12 s, so no seam shows between
  // them; it juts out by 0.02 s on both sides.
  Polygon top({{base.x - 0.1f * s, base.y + 0.115f * s},
               {base.x + 0.1f * s, base.y + 0.115f * s},
               {base.x, base.y + 0.2f * s}});
  p.Fill([=](Vec2 q) { return top(q); }, roof);
  p.Fill(
      [=](Vec2 q) {
        return RoundBox(q, base + Vec2{-0.035f * s, 0.07f * s}, {0.02f * s, 0.02f * s}, 0);
      },
      window);
  p.Fill(
      [=](Vec2 q) {
        return RoundBox(q, base + Vec2{0.035f * s, 0.04f * s}, {0.02f * s, 0.04f * s}, 0);
      },
      Darker(wall, 0.6f));
}

// The five worlds' pictures, 2.5 picture units wide and 1 high.
void PaintWorld(Painter& p, int world) {
  // The painter's shorter side is one unit, so the texture's columns and rows of pieces must keep
  // the proportion 2.5 to 1 for these coordinates to fill it.
  const float w = 2.5f;
  // The order of fills within a case is the depth order of the scene: sky first, then distant
  // shapes, then near ones. Moving a fill changes what hides what.
  switch (world) {
    case 0: {  // Green hills: a sunny day, a village among trees
      Sky(p, w, {0.78f, 0.92f, 1, 1}, {0.36f, 0.66f, 0.98f, 1}, 0.3f);
      p.Fill(
          [](Vec2 q) {
            // A larger, half transparent disc with a wide soft edge makes the glow; it goes first
            // so that the sharp sun lies on top of it.
            return Circle(q, {2.05f, 0.78f}, 0.12f);
          },
          {1, 0.95f, 0.5f, 0.5f}, 0.08f);
      p.Fill([](Vec2 q) { return Circle(q, {2.05f, 0.78f}, 0.1f); }, {1, 0.88f, 0.3f, 1});
      Cloud(p, {0.3f, 0.8f}, 1.2f);
      Cloud(p, {1.2f, 0.86f}, 0.9f);
      p.Fill([](Vec2 q) { return Hill(q, 0.6f, 0.55f, 1.1f); }, {0.52f, 0.78f, 0.38f, 1});
      p.Fill([](Vec2 q) { return Hill(q, 1.9f, 0.6f, 1.2f); }, {0.46f, 0.74f, 0.34f, 1});
      p.Fill([](Vec2 q) { return Hill(q, 1.2f, 0.35f, 1.6f); }, {0.36f, 0.66f, 0.30f, 1});
      House(p, {0.55f, 0.3f}, 1.2f, {1, 0.95f, 0.85f, 1}, {0.85f, 0.3f, 0.25f, 1},
            {0.5f, 0.75f, 1, 1});
      House(p, {1.45f, 0.27f}, 1.0f, {0.98f, 0.9f, 0.75f, 1}, {0.3f, 0.45f, 0.8f, 1},
            {0.5f, 0.75f, 1, 1});
      // The sine staggers the trees' feet without random numbers, so the picture comes out the
      // same on every run: the tree at 0.2 stands at about 0.25, the one at 1.15 at about 0.20.
      for (float x : {0.2f, 0.95f, 1.15f, 1.8f, 2.25f})
        Tree(p, {x, 0.22f + 0.05f * std::sin(x * 3)}, 1.1f, {0.2f, 0.52f, 0.25f, 1});
      for (int i = 0; i < 14; ++i) {
        // The flowers run from x = 0.1 to 2.31, their heights cycling through 0.08, 0.13 and 0.18
        // so that they do not form a line.
        float x = 0.1f + 0.17f * static_cast<float>(i),
              y = 0.08f + 0.05f * static_cast<float>(i % 3);
        p.Fill(
            [=](Vec2 q) {
              return Circle(q, {x, y}, 0.018f);
            },
            i % 2 ? Color{1, 1, 1, 1} : Color{1, 0.85f, 0.3f, 1});
      }
      break;
    }
    case 1: {  // Sunset bay: the sun on the sea, a sailing boat, a lighthouse
      Sky(p, w, {1, 0.78f, 0.45f, 1}, {0.55f, 0.45f, 0.85f, 1}, 0.35f);
      p.Fill([](Vec2 q) { return Circle(q, {1.25f, 0.42f}, 0.2f); }, {1, 0.6f, 0.3f, 1});
      p.Fill([](Vec2 q) { return Circle(q, {1.25f, 0.42f}, 0.17f); }, {1, 0.85f, 0.45f, 1});
      // The sea reaches up to 0.39. It must follow the sky and the sun, as it covers the lower
      // edge of the sky, which starts at 0.35, and the lower part of the sun centred at 0.42.
      p.Fill(
          [w](Vec2 q) {
            return RoundBox(q, {w / 2, 0.19f}, {w, 0.2f}, 0);
          },
          {0.2f, 0.42f, 0.72f, 1});
      for (int i = 0; i < 6; ++i) {
        // The glints of the sun come down from 0.32 to 0.07 while their half width shrinks from
        // 0.22 to 0.095.
        float y = 0.32f - 0.05f * static_cast<float>(i);
        float half = 0.22f - 0.025f * static_cast<float>(i);
        p.Fill(
            [=](Vec2 q) {
              return RoundBox(q, {1.25f, y}, {half, 0.006f}, 0.006f);
            },
            {1, 0.8f, 0.5f, 0.8f});
      }
      Polygon hull({{0.45f, 0.2f}, {0.8f, 0.2f}, {0.74f, 0.14f}, {0.5f, 0.14f}});
      p.Fill([&](Vec2 q) { return hull(q); }, {0.55f, 0.3f, 0.2f, 1});
      Polygon sail({{0.62f, 0.22f}, {0.62f, 0.52f}, {0.78f, 0.23f}});
      p.Fill([&](Vec2 q) { return sail(q); }, {1, 0.98f, 0.92f, 1});
      Polygon jib({{0.6f, 0.22f}, {0.6f, 0.45f}, {0.49f, 0.23f}});
      p.Fill([&](Vec2 q) { return jib(q); }, {0.95f, 0.45f, 0.4f, 1});
      // The lighthouse on its rock.
      p.Fill([](Vec2 q) { return Circle(q, {2.1f, -0.05f}, 0.3f); }, {0.35f, 0.3f, 0.35f, 1});
      Polygon tower({{2.02f, 0.2f}, {2.18f, 0.2f}, {2.15f, 0.62f}, {2.05f, 0.62f}});
      p.Fill([&](Vec2 q) { return tower(q); }, {1, 1, 1, 1});
      // The maximum of two distances keeps what lies in both shapes, so the stripes, 0.06 high,
      // are cut off along the tower's slanting sides.
      for (float y : {0.3f, 0.46f})
        p.Fill([=](Vec2 q) { return std::max(tower(q), std::abs(q.y - y) - 0.03f); },
               {0.9f, 0.25f, 0.25f, 1});
      p.Fill(
          [](Vec2 q) {
            return RoundBox(q, {2.1f, 0.67f}, {0.06f, 0.05f}, 0.02f);
          },
          {1, 0.9f, 0.4f, 1});
      for (int i = 0; i < 3; ++i) {  // gulls
        float x = 1.7f + 0.12f * static_cast<float>(i),
              y = 0.78f - 0.05f * static_cast<float>(i % 2);
        p.Fill(
            [=](Vec2 q) {
              return std::min(Segment(q, {x - 0.04f, y + 0.02f}, {x, y}, 0.007f),
                              Segment(q, {x, y}, {x + 0.04f, y + 0.02f}, 0.007f));
            },
            {0.3f, 0.25f, 0.35f, 1});
      }
      break;
    }
    case 2: {  // Starry night: a moon over a town of lit windows
      Sky(p, w, {0.25f, 0.22f, 0.5f, 1}, {0.05f, 0.06f, 0.2f, 1}, 0.2f);
      for (int i = 0; i < 40; ++i) {
        // Multiplying and wrapping scatters the stars in a fixed pattern. Star 0 lands at (0.411,
        // 0.561) and star 1 at (1.37, 0.376); the wrap at 0.62 keeps their centres between 0.35
        // and 0.97.
        float x = std::fmod(0.137f * static_cast<float>(i * 7 + 3), w);
        float y = 0.35f + std::fmod(0.211f * static_cast<float>(i * 5 + 1), 0.62f);
        float r = i % 5 == 0 ? 0.012f : 0.006f;
        p.Fill([=](Vec2 q) { return Circle(q, {x, y}, r); }, {1, 1, 0.85f, 1}, 0.006f);
      }
      p.Fill([](Vec2 q) { return Circle(q, {0.5f, 0.75f}, 0.16f); }, {1, 0.95f, 0.7f, 0.25f}, 0.1f);
      p.Fill(
          [](Vec2 q) {
            // The maximum with a negated distance cuts one shape out of another: a smaller disc,
            // shifted up and to the right, is taken from the moon to leave a crescent.
            return std::max(Circle(q, {0.5f, 0.75f}, 0.12f), -Circle(q, {0.56f, 0.79f}, 0.1f));
          },
          {1, 0.95f, 0.7f, 1});
      p.Fill([](Vec2 q) { return Hill(q, 1.6f, 0.42f, 1.4f); }, {0.15f, 0.14f, 0.32f, 1});
      const float roofs[] = {0.28f, 0.38f, 0.24f, 0.33f, 0.42f, 0.26f, 0.36f, 0.3f};
      for (int i = 0; i < 8; ++i) {
        // The value from the table is the roof's height above the picture's lower edge; the box is
        // centred at half of it so that it stands on that edge.
        float x = 0.2f + 0.3f * static_cast<float>(i), h = roofs[i];
        p.Fill(
            [=](Vec2 q) {
              return RoundBox(q, {x, h / 2}, {0.12f, h / 2}, 0);
            },
            i % 2 ? Color{0.22f, 0.2f, 0.4f, 1} : Color{0.28f, 0.25f, 0.48f, 1});
        for (int k = 0; k < 2; ++k)
          for (int r = 0; r < 2; ++r) {
            float wx = x - 0.05f + 0.1f * static_cast<float>(k),
                  wy = h - 0.07f - 0.1f * static_cast<float>(r);
            // Leaves some windows dark in a pattern that shifts from house to house: house 0 lacks
            // its upper left one, house 1 its lower right, and house 2 two of its four.
            if ((i + k + r) % 3 == 0) continue;
            p.Fill(
                [=](Vec2 q) {
                  return RoundBox(q, {wx, wy}, {0.022f, 0.028f}, 0.005f);
                },
                {1, 0.85f, 0.4f, 1});
          }
      }
      break;
    }
    case 3: {  // Sand dunes: pyramids, a palm by an oasis
      Sky(p, w, {1, 0.92f, 0.7f, 1}, {0.45f, 0.75f, 0.98f, 1}, 0.3f);
      p.Fill([](Vec2 q) { return Circle(q, {0.35f, 0.8f}, 0.11f); }, {1, 0.98f, 0.8f, 1}, 0.02f);
      Polygon big({{0.9f, 0.3f}, {1.7f, 0.3f}, {1.3f, 0.78f}});
      Polygon small({{1.6f, 0.3f}, {2.2f, 0.3f}, {1.9f, 0.62f}});
      p.Fill([&](Vec2 q) { return big(q); }, {0.92f, 0.72f, 0.4f, 1});
      // The second term keeps what lies to the right of x = 1.3, the apex, so the darker colour
      // falls on that half and reads as the shaded face. The small pyramid does the same at 1.9.
      p.Fill([&](Vec2 q) { return std::max(big(q), -(q.x - 1.3f)); }, {0.8f, 0.58f, 0.3f, 1});
      p.Fill([&](Vec2 q) { return small(q); }, {0.94f, 0.76f, 0.45f, 1});
      p.Fill([&](Vec2 q) { return std::max(small(q), -(q.x - 1.9f)); }, {0.82f, 0.62f, 0.34f, 1});
      p.Fill([](Vec2 q) { return Hill(q, 0.5f, 0.32f, 1.4f); }, {0.98f, 0.82f, 0.5f, 1});
      p.Fill([](Vec2 q) { return Hill(q, 2.0f, 0.22f, 1.5f); }, {0.95f, 0.76f, 0.45f, 1});
      p.Fill(
          [](Vec2 q) {
            return RoundBox(q, {0.55f, 0.12f}, {0.25f, 0.04f}, 0.04f);
          },
          {0.3f, 0.65f, 0.85f, 1});
      // A palm: a bent trunk of discs and a crown of leaves.
      for (int i = 0; i < 8; ++i) {
        float t = static_cast<float>(i) / 7;
        // Squaring t for the sideways part bends the trunk more towards its top. It runs from
        // (0.75, 0.14) to (0.81, 0.5), and the crown's starting point below has to match that end.
        Vec2 at{0.75f + 0.06f * t * t, 0.14f + 0.36f * t};
        p.Fill([=](Vec2 q) { return Circle(q, at, 0.022f); }, {0.6f, 0.42f, 0.25f, 1});
      }
      for (int i = 0; i < 5; ++i) {
        // The five angles run from 0.3 to 2.78 radians, a fan over the upper half circle.
        // Flattening the height and lowering it by 0.04 lets the outermost leaves droop slightly:
        // the first tip ends about 0.01 below the crown's centre.
        float a = 0.3f + static_cast<float>(i) * 0.62f;
        Vec2 top{0.81f, 0.5f};
        Vec2 tip = top + Vec2{std::cos(a) * 0.18f, std::sin(a) * 0.1f - 0.04f};
        p.Fill([=](Vec2 q) { return Segment(q, top, tip, 0.025f); }, {0.25f, 0.6f, 0.3f, 1});
      }
      for (float x : {0.25f, 2.3f}) {  // cacti
        p.Fill(
            [=](Vec2 q) {
              return std::min({RoundBox(q, {x, 0.22f}, {0.025f, 0.1f}, 0.025f),
                               RoundBox(q, {x + 0.05f, 0.24f}, {0.02f, 0.05f}, 0.02f),
                               RoundBox(q, {x - 0.05f, 0.21f}, {0.02f, 0.04f}, 0.02f)});
            },
            {0.3f, 0.6f, 0.35f, 1});
      }
      break;
    }
    default: {  // Snow peaks: mountains, pines and falling snow
      Sky(p, w, {0.88f, 0.94f, 1, 1}, {0.5f, 0.7f, 0.95f, 1}, 0.25f);
      // The outline starts and ends outside the picture, at -0.1 and 2.7, so the mountains run off
      // both sides instead of ending within view.
      Polygon peaks({{-0.1f, 0.25f},
                     {0.5f, 0.85f},
                     {0.9f, 0.5f},
                     {1.35f, 0.92f},
                     {1.9f, 0.45f},
                     {2.2f, 0.7f},
                     {2.7f, 0.25f}});
      p.Fill([&](Vec2 q) { return peaks(q); }, {0.55f, 0.62f, 0.78f, 1});
      // Snow caps: the peaks above a line that dips between them.
      p.Fill([&](Vec2 q) { return std::max(peaks(q), 0.64f + 0.08f * std::sin(q.x * 9) - q.y); },
             {1, 1, 1, 1});
      p.Fill([](Vec2 q) { return Hill(q, 1.25f, 0.3f, 2.0f); }, {0.95f, 0.97f, 1, 1});
      for (float x : {0.15f, 0.4f, 0.7f, 1.75f, 2.0f, 2.3f})
        Pine(p, {x, 0.12f + 0.03f * std::sin(x * 5)}, 1.3f, {0.15f, 0.45f, 0.35f, 1}, true);
      House(p, {1.2f, 0.16f}, 1.3f, {0.75f, 0.45f, 0.3f, 1}, {1, 1, 1, 1}, {1, 0.85f, 0.4f, 1});
      // The flakes come last so that they fall in front of the whole scene. Their places are
      // wrapped products as for the night sky's stars, so they are the same each time.
      for (int i = 0; i < 30; ++i) {
        float x = std::fmod(0.173f * static_cast<float>(i * 11 + 5), w);
        float y = std::fmod(0.127f * static_cast<float>(i * 7 + 2), 1.0f);
        p.Fill([=](Vec2 q) { return Circle(q, {x, y}, 0.009f); }, {1, 1, 1, 0.9f});
      }
      break;
    }
  }
}

TexturePtr WorldTexture(int world) {
  static std::array<TexturePtr, kWorldCount> cache;
  // The remainder of a negative number is negative in C++, so the count is added and the remainder
  // taken again: -1 becomes 4, and 7 becomes 2. The result can then index the cache.
  world = ((world % kWorldCount) + kWorldCount) % kWorldCount;
  TexturePtr& t = cache[static_cast<size_t>(world)];
  if (!t) {
    // The background is opaque white, so a spot that PaintWorld leaves uncovered shows white
    // rather than a hole in the picture.
    Painter p(kPiecePixels * kPieceColumns, kPiecePixels * kPieceRows, {1, 1, 1, 1});
    PaintWorld(p, world);
    t = p.Finish("World" + std::to_string(world));
  }
  return t;
}

}  // namespace

// The position in the list is the mark that PaintButton draws: 0 plain, 1 with a check mark, 2
// with a star. Callers that pick by index depend on this order.
std::vector<SpritePtr> StageButtonSprites() {
  // Deep enough for the white numbers at better than 4.5 : 1 (6.4, 5.8 and 5.3 : 1).
  static const std::vector<SpritePtr> sprites = {PaintButton({0.10f, 0.34f, 0.80f, 1}, 0),
                                                 PaintButton({0.09f, 0.45f, 0.24f, 1}, 1),
                                                 PaintButton({0.70f, 0.30f, 0.02f, 1}, 2)};
  return sprites;
}

SpritePtr ArrowSprite(bool right) {
  static std::array<SpritePtr, 2> cache;
  // A reference into the cache, so the assignment at the end fills the slot that the next call
  // finds.
  SpritePtr& sprite = cache[right ? 1 : 0];
  if (sprite) return sprite;
  const int size = 96;
  Painter p(size, size, {1, 1, 1, 0});
  // The sign mirrors the chevron about the middle: pointing right, its tip is at 0.64 and its ends
  // at 0.38; pointing left, they are at 0.36 and 0.62.
  const float s = right ? 1.0f : -1.0f;
  auto chevron = [s](float grow) {
    return [s, grow](Vec2 q) {
      Vec2 a{0.5f - 0.12f * s, 0.76f}, b{0.5f + 0.14f * s, 0.5f}, c{0.5f - 0.12f * s, 0.24f};
      return std::min(Segment(q, a, b, 0.085f + grow), Segment(q, b, c, 0.085f + grow));
    };
  };
  // A slightly larger disc, set 0.02 lower and with a soft edge, shows around the white one as its
  // shadow.
  p.Fill([](Vec2 q) { return Circle(q, {0.5f, 0.48f}, 0.46f); }, {0.1f, 0.2f, 0.45f, 0.25f}, 0.02f);
  p.Fill([](Vec2 q) { return Circle(q, {0.5f, 0.5f}, 0.44f); }, {1, 1, 1, 1});
  p.Fill(chevron(0), {0.25f, 0.45f, 0.9f, 1});
  sprite = WholeSprite(p.Finish("Arrow"), "Arrow", size);
  return sprite;
}

SpritePtr NumberSprite(int n) {
  static std::array<SpritePtr, 100> cache;
  // Numbers outside the cache's range are drawn as the nearest one inside it: 120 shows as 99, and
  // -3 as 0.
  n = std::clamp(n, 0, 99);
  SpritePtr& sprite = cache[static_cast<size_t>(n)];
  if (sprite) return sprite;
  if (n < 10) return sprite = DigitSprite(n);
  // Two digit pictures side by side, drawn a little into each other as set type would be.
  const Texture& tens = *DigitSprite(n / 10)->texture;
  const Texture& ones = *DigitSprite(n % 10)->texture;
  // For digit pictures 60 pixels wide the overlap would be 10, and the joined picture 110 wide.
  const int overlap = tens.width / 6;
  auto t = std::make_shared<Texture>();
  t->name = "Number" + std::to_string(n);
  t->width = tens.width + ones.width - overlap;
  // The height comes from the tens digit, and put copies its rows without clipping, so the ones
  // digit must not be taller.
  t->height = tens.height;
  t->rgba.assign(static_cast<size_t>(t->width * t->height * 4), 0);
  auto put = [&](const Texture& digit, int x0) {
    for (int y = 0; y < digit.height; ++y)
      for (int x = 0; x < digit.width; ++x) {
        const uint8_t* src = &digit.rgba[static_cast<size_t>((y * digit.width + x) * 4)];
        uint8_t* dst = &t->rgba[static_cast<size_t>((y * t->width + x0 + x) * 4)];
        float a = src[3] / 255.0f, da = dst[3] / 255.0f;
        // Blends over what is already there, with colours not multiplied by alpha. This matters in
        // the overlap, where a plain copy would let the clear margin of the second digit erase the
        // first. Two pixels at alpha 0.5 give 0.75, and the colour sum is divided by that to
        // restore its full strength.
        float outA = a + da * (1 - a);
        // Where both pixels are clear the target keeps its zeros, and the division by outA is
        // avoided.
        if (outA <= 0) continue;
        for (int k = 0; k < 3; ++k)
          dst[k] = static_cast<uint8_t>((src[k] * a + dst[k] * da * (1 - a)) / outA + 0.5f);
        dst[3] = static_cast<uint8_t>(outA * 255 + 0.5f);
      }
  };
  put(tens, 0);
  put(ones, tens.width - overlap);
  t->version = 1;
  return sprite = WholeSprite(std::move(t), "Number" + std::to_string(n));
}

SpritePtr MissionMedalSprite() {
  static const SpritePtr sprite = [] {
    const int size = 96;
    Painter p(size, size, {1, 1, 1, 0});
    Polygon star(StarPoints({0.5f, 0.49f}, 0.27f, 0.12f));
    p.Fill([](Vec2 q) { return Circle(q, {0.5f, 0.5f}, 0.46f); }, {0.75f, 0.45f, 0.1f, 1});
    // Raising the lighter disc by 0.02 makes the darker rim uneven, 0.08 at the bottom against
    // 0.04 at the top, so the medal looks thick.
    p.Fill([](Vec2 q) { return Circle(q, {0.5f, 0.52f}, 0.4f); }, {1, 0.8f, 0.25f, 1});
    p.Fill([&](Vec2 q) { return star(q); }, {1, 0.97f, 0.75f, 1});
    return WholeSprite(p.Finish("Medal"), "Medal", size);
  }();
  return sprite;
}

SpritePtr WorldPictureSprite(int world) {
  static std::array<SpritePtr, kWorldCount> cache;
  world = ((world % kWorldCount) + kWorldCount) % kWorldCount;
  SpritePtr& sprite = cache[static_cast<size_t>(world)];
  // Wraps the same cached texture that the pieces use, so showing the whole picture after its
  // pieces paints nothing new.
  if (!sprite) sprite = WholeSprite(WorldTexture(world), "WorldPicture");
  return sprite;
}

SpritePtr WorldPieceSprite(int world, int piece) {
  static std::array<std::array<SpritePtr, kPieceColumns * kPieceRows>, kWorldCount> cache;
  world = ((world % kWorldCount) + kWorldCount) % kWorldCount;
  // Unlike the world, which wraps round, a piece out of range becomes the nearest valid one.
  piece = std::clamp(piece, 0, kPieceColumns * kPieceRows - 1);
  SpritePtr& sprite = cache[static_cast<size_t>(world)][static_cast<size_t>(piece)];
  if (sprite) return sprite;
  auto s = std::make_shared<Sprite>();
  s->name = "Piece";
  s->texture = WorldTexture(world);
  // Rows of the texture run bottom up: the top row of pieces is the upper half.
  const int column = piece % kPieceColumns, row = kPieceRows - 1 - piece / kPieceColumns;
  s->pixels = {static_cast<float>(column * kPiecePixels), static_cast<float>(row * kPiecePixels),
               static_cast<float>(kPiecePixels), static_cast<float>(kPiecePixels)};
  // One unit is the side of a piece, so a piece measures one by one unit whatever the pixel size.
  s->pixelsPerUnit = kPiecePixels;
  sprite = std::move(s);
  return sprite;
}

// Paints a new texture on each call, unlike the cached sprites here, so a caller that needs the
// same panel repeatedly should keep the result.
SpritePtr PanelSprite(Vec2 size, float radius, Color fill) {
  const int w = std::clamp(static_cast<int>(size.x * 0.5f), 8, 1024);
  const int h = std::clamp(static_cast<int>(size.y * 0.5f), 8, 1024);
  Painter p(w, h, {fill.r, fill.g, fill.b, 0});
  // Converts pixels to the painter's units, in which the shorter side is 1. A 300 by 100 panel is
  // painted at 150 by 50 pixels, so its extent is 3 by 1, and a radius of 20 becomes 20 * 0.5 / 50
  // = 0.2.
  const float unit = static_cast<float>(std::min(w, h));
  const Vec2 extent{static_cast<float>(w) / unit, static_cast<float>(h) / unit};
  const Vec2 centre = extent * 0.5f;
  const float r = std::min(radius * 0.5f / unit, 0.5f);
  const float margin = 12.0f / unit;  // room for the shadow
  p.Fill(
      [&](Vec2 q) {
        // The shadow's lower edge is 0.4 margins from the border and the panel's is 1.2, so most
        // of the shadow shows below. At the sides it stands out by 0.4 margins.
        return RoundBox(q, centre - Vec2{0, margin * 0.3f},
                        centre - Vec2{margin * 0.6f, margin * 0.7f}, r);
      },
      {0.1f, 0.12f, 0.25f, 0.3f}, margin * 0.6f);
  // The panel itself is opaque: the alpha of the given fill is replaced by 1.
  p.Fill(
      [&](Vec2 q) {
        return RoundBox(q, centre + Vec2{0, margin * 0.2f}, centre - Vec2{margin, margin}, r);
      },
      {fill.r, fill.g, fill.b, 1});
  return WholeSprite(p.Finish("Panel"), "Panel");
}

SpritePtr PictureFrameSprite() {
  static const SpritePtr sprite = [] {
    const int size = 216;
    Painter p(size, size, {1, 1, 1, 0});
    const Vec2 c{0.5f, 0.5f};
    Polygon star(StarPoints({0.5f, 0.49f}, 0.22f, 0.1f));
    p.Fill(
        [&](Vec2 q) {
          return RoundBox(q, c + Vec2{0, -0.01f}, {0.49f, 0.48f}, 0.08f);
        },
        {0.62f, 0.42f, 0.12f, 1});
    p.Fill([&](Vec2 q) { return RoundBox(q, c, {0.48f, 0.48f}, 0.08f); }, {0.95f, 0.74f, 0.30f, 1});
    p.Fill([&](Vec2 q) { return RoundBox(q, c, {0.43f, 0.43f}, 0.04f); }, {0.78f, 0.55f, 0.18f, 1});
    // Each box leaves a border of the one beneath: 0.05 of bright gold, then 0.02 of darker gold
    // as an inner edge around this pale field.
    p.Fill([&](Vec2 q) { return RoundBox(q, c, {0.41f, 0.41f}, 0.03f); }, {0.97f, 0.95f, 0.88f, 1});
    p.Fill([&](Vec2 q) { return star(q); }, {0.90f, 0.86f, 0.74f, 1});
    return WholeSprite(p.Finish("PictureFrame"), "PictureFrame", size);
  }();
  return sprite;
}

const char* WorldName(int world) {
  // Wraps like the pictures do, so a name stays with its landscape for any index. The text is a
  // constant that the caller must not free.
  return kWorldNames[((world % kWorldCount) + kWorldCount) % kWorldCount];
}

Color WorldColor(int world) {
  return kWorldColors[((world % kWorldCount) + kWorldCount) % kWorldCount];
}

}  // namespace qt
