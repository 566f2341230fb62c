#include "engine/outline_field.h"

#include <algorithm>
#include <cmath>

namespace qt {

void Outline::MoveTo(Vec2 p) {
  Close();
  start_ = pen_ = p;
  open_ = true;
}

void Outline::LineTo(Vec2 p) {
  if (!open_) MoveTo(pen_);
  if (p != pen_) edges_.push_back({pen_, p});
  pen_ = p;
}

void Outline::QuadTo(Vec2 control, Vec2 end) {
  // A chord over a parameter step h strays at most |p0 - 2c + p1| h^2 / 4 from the curve.
  Vec2 bend = pen_ - control * 2 + end;
  int pieces = std::max(1, static_cast<int>(std::ceil(std::sqrt(bend.Length() / (4 * kFlatness)))));
  Vec2 from = pen_;
  for (int k = 1; k < pieces; ++k) {
    float t = static_cast<float>(k) / static_cast<float>(pieces), u = 1 - t;
    LineTo(from * (u * u) + control * (2 * u * t) + end * (t * t));
  }
  LineTo(end);
}

void Outline::CubicTo(Vec2 control1, Vec2 control2, Vec2 end) {
  // The second derivative is at most 6 times the larger control-polygon bend.
  float bend =
      std::max((pen_ - control1 * 2 + control2).Length(), (control1 - control2 * 2 + end).Length());
  int pieces = std::max(1, static_cast<int>(std::ceil(std::sqrt(0.75f * bend / kFlatness))));
  Vec2 from = pen_;
  for (int k = 1; k < pieces; ++k) {
    float t = static_cast<float>(k) / static_cast<float>(pieces), u = 1 - t;
    LineTo(from * (u * u * u) + control1 * (3 * u * u * t) + control2 * (3 * u * t * t) +
           end * (t * t * t));
  }
  LineTo(end);
}

void Outline::Close() {
  if (open_ && pen_ != start_) edges_.push_back({pen_, start_});
  open_ = false;
  pen_ = start_;
}

const std::vector<Outline::Edge>& Outline::Edges() {
  Close();
  return edges_;
}

namespace {

// Floor and ceiling of values well inside int's range, without a library call on targets that
// lack a rounding instruction.
int FloorInt(float v) {
  int i = static_cast<int>(v);
  return i - (static_cast<float>(i) > v);
}
int CeilInt(float v) {
  int i = static_cast<int>(v);
  return i + (static_cast<float>(i) < v);
}

// Squared distance from each pixel centre to the nearest edge, for the pixels within `reach`
// of one; the others keep reach^2.
void NearestEdges(const std::vector<Outline::Edge>& edges, int width, int height, float reach,
                  std::vector<float>& dist2) {
  dist2.assign(static_cast<size_t>(width) * static_cast<size_t>(height), reach * reach);
  for (const Outline::Edge& e : edges) {
    const Vec2 ab = e.b - e.a;
    const float length2 = ab.x * ab.x + ab.y * ab.y;
    if (length2 <= 0) continue;
    const float inverse = 1 / length2;
    const float overY = ab.y != 0 ? 1 / ab.y : 0, overX = ab.x != 0 ? 1 / ab.x : 0;
    // Pixels left and right of the edge's ends are nearest to the end on that side.
    const Vec2 left = ab.x < 0 ? e.b : e.a, right = ab.x < 0 ? e.a : e.b;
    const float top = std::min(e.a.y, e.b.y) - reach, bottom = std::max(e.a.y, e.b.y) + reach;
    const int y0 = std::max(0, CeilInt(top - 0.5f));
    const int y1 = std::min(height - 1, FloorInt(bottom - 0.5f));
    for (int y = y0; y <= y1; ++y) {
      const float py = static_cast<float>(y) + 0.5f, apy = py - e.a.y;
      // Only the part of the edge within `reach` of this row can be near it.
      float xa = std::min(e.a.x, e.b.x), xb = std::max(e.a.x, e.b.x);
      if (ab.y != 0) {
        float t0 = (apy - reach) * overY, t1 = (apy + reach) * overY;
        if (t0 > t1) std::swap(t0, t1);
        t0 = std::max(t0, 0.0f);
        t1 = std::min(t1, 1.0f);
        if (t0 > t1) continue;
        xa = e.a.x + ab.x * t0;
        xb = e.a.x + ab.x * t1;
        if (xa > xb) std::swap(xa, xb);
      }
      const int x0 = std::max(0, CeilInt(xa - reach - 0.5f));
      const int x1 = std::min(width - 1, FloorInt(xb + reach - 0.5f));
      if (x0 > x1) continue;
      float* row = &dist2[static_cast<size_t>(y) * static_cast<size_t>(width)];
      // Along the row the nearest point of the edge is its left end, then the foot of the
      // perpendicular, then its right end: one plain loop each, which the compiler runs on
      // several pixels at once.
      auto nearPoint = [&](int from, int to, Vec2 p) {
        const float shift = 0.5f - p.x, dy2 = (py - p.y) * (py - p.y);
        for (int x = from; x <= to; ++x) {
          float dx = static_cast<float>(x) + shift;
          row[x] = std::min(row[x], dx * dx + dy2);
        }
      };
      auto nearLine = [&](int from, int to) {
        const float shift = 0.5f - e.a.x, c0 = apy * ab.x;
        for (int x = from; x <= to; ++x) {
          float cross = (static_cast<float>(x) + shift) * ab.y - c0;
          row[x] = std::min(row[x], cross * cross * inverse);
        }
      };
      if (ab.x == 0) {
        float t = apy * ab.y * inverse;
        if (t < 0)
          nearPoint(x0, x1, e.a);
        else if (t > 1)
          nearPoint(x0, x1, e.b);
        else
          nearLine(x0, x1);
        continue;
      }
      // The foot's parameter, ((x + 0.5 - a.x) ab.x + (py - a.y) ab.y) / |ab|^2, is 0 and 1
      // at these x; clamped to the span so that they convert to int safely.
      const float lo = static_cast<float>(x0 - 1), hi = static_cast<float>(x1 + 1);
      float atA = std::clamp(e.a.x - 0.5f - apy * ab.y * overX, lo, hi);
      float atB = std::clamp(e.a.x - 0.5f + (length2 - apy * ab.y) * overX, lo, hi);
      if (atA > atB) std::swap(atA, atB);
      const int lineFrom = std::max(x0, CeilInt(atA)), lineTo = std::min(x1, FloorInt(atB));
      nearPoint(x0, std::min(x1, lineFrom - 1), left);
      nearLine(lineFrom, lineTo);
      nearPoint(std::max(x0, lineTo + 1), x1, right);
    }
  }
}

struct Crossing {
  int row;
  float x;
  int direction;  // +1 where the outline goes down the rows, -1 up
};

// Where each row of pixel centres crosses the outline. A row through a vertex counts the edge
// that starts there and not the one that ends there, so a vertex is crossed once and a tip is
// crossed twice or not at all.
std::vector<Crossing> RowCrossings(const std::vector<Outline::Edge>& edges, int height) {
  std::vector<Crossing> out;
  for (const Outline::Edge& e : edges) {
    if (e.a.y == e.b.y) continue;
    float low = std::min(e.a.y, e.b.y), high = std::max(e.a.y, e.b.y);
    int y0 = std::max(0, CeilInt(low - 0.5f));
    int y1 = std::min(height, CeilInt(high - 0.5f));
    float slope = (e.b.x - e.a.x) / (e.b.y - e.a.y);
    int direction = e.b.y > e.a.y ? 1 : -1;
    for (int y = y0; y < y1; ++y) {
      float py = static_cast<float>(y) + 0.5f;
      out.push_back({y, e.a.x + (py - e.a.y) * slope, direction});
    }
  }
  std::sort(out.begin(), out.end(), [](const Crossing& a, const Crossing& b) {
    return a.row != b.row ? a.row < b.row : a.x < b.x;
  });
  return out;
}

}  // namespace

std::vector<uint8_t> BakeDistanceField(Outline& outline, const FieldDesc& desc) {
  const int width = desc.width, height = desc.height;
  if (width <= 0 || height <= 0 || desc.perPixel <= 0) return {};
  const std::vector<Outline::Edge>& edges = outline.Edges();
  // Past this distance every value is clamped, on either side of the edge.
  const float edge = static_cast<float>(desc.edgeValue);
  const float reach = std::max(edge, 255 - edge) / desc.perPixel;
  std::vector<float> dist2;
  NearestEdges(edges, width, height, reach, dist2);
  std::vector<Crossing> crossings = RowCrossings(edges, height);

  std::vector<uint8_t> out(dist2.size());
  size_t next = 0;
  for (int y = 0; y < height; ++y) {
    int winding = 0;
    const size_t rowStart = static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int x = 0; x < width; ++x) {
      float px = static_cast<float>(x) + 0.5f;
      while (next < crossings.size() && crossings[next].row == y && crossings[next].x < px)
        winding += crossings[next++].direction;
      float d = std::sqrt(dist2[rowStart + static_cast<size_t>(x)]);
      float v = edge + desc.perPixel * (winding != 0 ? d : -d);
      out[rowStart + static_cast<size_t>(x)] = static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
    }
    while (next < crossings.size() && crossings[next].row == y) ++next;
  }
  return out;
}

}  // namespace qt
