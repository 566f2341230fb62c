// Shared resources: textures, sprites and materials. Renderers and UI images hold them by
// shared pointer; a material is shared by every renderer that uses it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input.h"
#include "engine/math.h"

namespace qt {

struct Texture {
  std::string name;
  int width = 0;
  int height = 0;
  // Bytes per pixel: 4 (RGBA), or 1 for one channel (a distance field), which shaders read
  // from red.
  int channels = 4;
  std::vector<uint8_t> rgba;  // width * height * channels bytes, rows from the bottom up
  uint32_t version = 0;       // bumped whenever the pixels change, so the renderer re-uploads

  // Bumps the version for a change that touched only rows [first, first + count), so that a
  // renderer holding an older version uploads those rows and not the whole texture. A change
  // made by bumping the version alone counts as a change of every row.
  void MarkRowsChanged(int first, int count) {
    ++version;
    if (rowChangeCount_ == kRowChanges) {
      // Full: the two oldest become one, which only an older copy than both needs.
      RowChange& a = rowChanges_[0];
      const RowChange& b = rowChanges_[1];
      if (a.to + 1 == b.from) {
        a = {a.from, b.to, a.first < b.first ? a.first : b.first, a.end > b.end ? a.end : b.end};
        for (int i = 1; i + 1 < kRowChanges; ++i) rowChanges_[i] = rowChanges_[i + 1];
      } else {
        for (int i = 0; i + 1 < kRowChanges; ++i) rowChanges_[i] = rowChanges_[i + 1];
      }
      --rowChangeCount_;
    }
    rowChanges_[rowChangeCount_++] = {version, version, first, first + count};
  }
  // The rows that changed after version `since`, up to this version; false when that is not
  // known (a change of the whole texture, or one too long ago), and then every row may have.
  bool RowsChangedSince(uint32_t since, int& first, int& count) const {
    uint32_t expected = version;
    int lo = height, hi = 0;
    for (int i = rowChangeCount_ - 1; i >= 0 && expected > since; --i) {
      const RowChange& c = rowChanges_[i];
      if (c.to != expected) return false;
      lo = c.first < lo ? c.first : lo;
      hi = c.end > hi ? c.end : hi;
      expected = c.from - 1;
    }
    if (expected > since || version <= since) return false;
    first = lo;
    count = hi - lo;
    return count > 0;
  }

 private:
  struct RowChange {
    uint32_t from = 0, to = 0;  // the versions it made
    int first = 0, end = 0;     // rows
  };
  static constexpr int kRowChanges = 8;
  RowChange rowChanges_[kRowChanges] = {};
  int rowChangeCount_ = 0;
};

struct Sprite {
  std::string name;
  std::shared_ptr<const Texture> texture;
  Rect pixels;                // the sprite's part of the texture, in pixels
  Vec2 pivot{0.5f, 0.5f};     // 0..1 within the sprite
  float pixelsPerUnit = 100;  // world size of a sprite drawn by a sprite renderer
};

class Material {
 public:
  Material() = default;
  explicit Material(std::string name, Color color = {}) : name_(std::move(name)), color_(color) {}

  const std::string& Name() const { return name_; }
  Color GetColor() const { return color_; }
  void SetColor(Color c) { color_ = c; }
  const std::shared_ptr<const Texture>& MainTexture() const { return mainTexture_; }
  void SetMainTexture(std::shared_ptr<const Texture> t) { mainTexture_ = std::move(t); }
  // Scrolls the main texture ("_MainTex" offset), in texture widths.
  Vec2 MainTextureOffset() const { return mainTextureOffset_; }
  void SetMainTextureOffset(Vec2 offset) { mainTextureOffset_ = offset; }
  // The offset of a texture property by its shader name. Materials have one texture,
  // "_MainTex"; any other name changes nothing and gives false.
  bool SetTextureOffset(std::string_view property, Vec2 offset) {
    if (property != "_MainTex") return false;
    mainTextureOffset_ = offset;
    return true;
  }

 private:
  std::string name_;
  Color color_;
  std::shared_ptr<const Texture> mainTexture_;
  Vec2 mainTextureOffset_;
};

using TexturePtr = std::shared_ptr<const Texture>;
using SpritePtr = std::shared_ptr<const Sprite>;
using MaterialPtr = std::shared_ptr<Material>;

}  // namespace qt
