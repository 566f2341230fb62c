// What one camera sees this frame, gathered from the engine and sorted for drawing: opaque
// meshes, then everything see-through (transparent meshes, sprites, particle effects) from
// back to front, and the box the shadow map must cover.
#pragma once

#include <vector>

#include "engine/assets.h"
#include "engine/math.h"
#include "engine/mesh_renderer.h"

namespace qt {
class Engine;
class Camera;
class ParticleEmitter;
class SpriteRenderer;
}  // namespace qt

namespace qt::render {

struct MeshItem {
  MeshKind mesh = MeshKind::Cube;
  Mat4 model;
  Color color;
  const TexturePtr* texture = nullptr;  // points into the material or sprite; null: none
  Vec2 textureOffset;
  bool castShadows = true;
  bool receiveShadows = true;
};

enum class SeeThroughKind { Mesh, Sprite, Particles };

struct SeeThroughItem {
  SeeThroughKind kind = SeeThroughKind::Mesh;
  int index = 0;     // into meshes, sprites or particles
  int order = 0;     // sprites' sorting order; higher draws later
  float depth = 0;   // distance along the camera's forward axis; farther draws first
  int sequence = 0;  // gathering (hierarchy) order, the last tie-break
};

struct SpriteItem {
  Mat4 model;  // places the sprite's unit quad (-0.5..0.5 in x and y)
  Color color;
  const TexturePtr* texture = nullptr;  // points into the material or sprite; null: none
  Rect uv;                              // 0..1 within the texture
};

struct Bounds {
  Vec3 lo{1e30f, 1e30f, 1e30f};
  Vec3 hi{-1e30f, -1e30f, -1e30f};
  bool Empty() const { return lo.x > hi.x; }
  void Add(Vec3 p);
};

struct DrawList {
  std::vector<MeshItem> opaque;
  std::vector<MeshItem> meshes;  // the see-through ones
  std::vector<SpriteItem> sprites;
  std::vector<const ParticleEmitter*> particles;
  std::vector<SeeThroughItem> seeThrough;  // sorted, back to front
  Bounds casters;                          // centres of the shadow-casting meshes

  // Empties the lists, keeping their storage.
  void Clear();
};

// Gathers every active, enabled renderer of the loaded scenes as `camera` sees it. Reuses the
// list's storage: once it has grown, a frame allocates nothing.
void CollectDrawList(const Engine& engine, const Camera& camera, DrawList& out);

// Camera::Main without its temporary list: the first active, enabled camera tagged
// kViewCameraTag in hierarchy order, or null.
Camera* FindMainCamera(const Engine& engine);

// Sorts see-through items: lower order first, then farther first, then the order they were
// gathered in (hierarchy order), so that equal depths never flicker.
void SortSeeThrough(std::vector<SeeThroughItem>& items);

}  // namespace qt::render
