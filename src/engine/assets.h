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
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, rows from the bottom up
  uint32_t version = 0;       // bumped whenever the pixels change, so the renderer re-uploads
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
