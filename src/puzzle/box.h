// A box of cells on the grid and the numbering of its cells, for tables with one entry per cell.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>

#include "puzzle/cell.h"

namespace qt::puzzle {

struct Box {
  Cell lo;    // the corner with the least coordinates
  Cell size;  // cells along each axis

  // The box of the one cell.
  static Box Of(Cell c) { return {c, {1, 1, 1}}; }
  // The greatest corner.
  Cell Hi() const { return lo + size - Cell{1, 1, 1}; }
  // The least box that holds this one and `c`.
  Box With(Cell c) const {
    const Cell hi = Hi();
    const Cell l{std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
    const Cell h{std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
    return {l, h - l + Cell{1, 1, 1}};
  }
  // The box grown by `below` cells under its least corner and `above` over its greatest.
  Box Grown(Cell below, Cell above) const { return {lo - below, size + below + above}; }

  size_t Count() const {
    return static_cast<size_t>(size.x) * static_cast<size_t>(size.y) * static_cast<size_t>(size.z);
  }
  bool Contains(Cell c) const {
    const Cell g = c - lo;
    return static_cast<unsigned>(g.x) < static_cast<unsigned>(size.x) &&
           static_cast<unsigned>(g.y) < static_cast<unsigned>(size.y) &&
           static_cast<unsigned>(g.z) < static_cast<unsigned>(size.z);
  }
  // Cells are numbered along x first, then z, then y: a layer of the board is one run. A box
  // of a stage holds far fewer than 2^32 cells (64 x 64 per layer, a few layers, a margin), so
  // the number is worked out in 32 bits: fewer instructions on the rules' innermost paths.
  size_t Index(Cell c) const {
    assert(Contains(c));
    assert(Count() <= UINT32_MAX);
    const Cell g = c - lo;
    const auto u = [](int v) { return static_cast<uint32_t>(v); };
    return (u(g.y) * u(size.z) + u(g.z)) * u(size.x) + u(g.x);
  }
  // Index and Contains at once; `index` is left alone when the cell lies outside.
  bool Find(Cell c, size_t& index) const {
    if (!Contains(c)) return false;
    index = Index(c);
    return true;
  }
};

}  // namespace qt::puzzle
