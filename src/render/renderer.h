// Draws an engine's loaded scenes through a Device: the main camera's view (its background
// gradient or colour, lit meshes with a soft shadow, then sprites, particles and see-through
// meshes from back to front), the UI on top, and in the debug view the shapes components
// record in OnDebugDraw.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/assets.h"
#include "render/device.h"
#include "render/draw_list.h"
#include "render/ui_batch.h"

namespace qt {
class Engine;
class Camera;
class CameraGradient;
}  // namespace qt

namespace qt::render {

struct FrameDesc {
  int width = 0;  // framebuffer pixels; 0: the engine's screen size
  int height = 0;
  bool debugView = false;
  int shadowMapSize = 0;  // texels (1024)
};

struct Lighting {
  Vec3 direction{0.35f, -1.0f, 0.55f};  // where the light travels
  Color light{0.80f, 0.77f, 0.72f, 1};
  Color sky{0.50f, 0.54f, 0.62f, 1};     // ambient from above
  Color ground{0.30f, 0.28f, 0.32f, 1};  // ambient from below
};

class Renderer {
 public:
  explicit Renderer(Device& device);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // False when a pipeline failed to build (the device has logged why). The pipelines are
  // built while the program goes on after the renderer is made (the world's from the second
  // frame on, or from the first that draws the world): Ready waits for all of them, a frame
  // only for those it draws with (a failed one then draws nothing).
  bool Ready();

  void Render(Engine& engine, const FrameDesc& frame);

  // After the device's context was lost and came back: makes every GPU resource again (the
  // meshes, pipelines, buffers, and the textures, the font atlas among them, as they are next
  // drawn), so that the next frame draws the scene as before.
  void ContextRestored();

  // The scene's light. Without a call, the light's ambient follows the camera's gradient.
  void SetLighting(const Lighting& lighting);

  // What the last frame drew, for tests and statistics.
  const DrawList& LastDrawList() const { return drawList_; }
  const UiBatch& LastUi() const { return ui_; }
  Device& GetDevice() { return device_; }

 private:
  struct GpuMesh {
    BufferHandle vertices, indices;
    int count = 0;
  };
  struct CachedTexture {
    std::weak_ptr<const Texture> owner;
    TextureHandle handle;
    uint32_t version = 0;
    int width = 0, height = 0;
    uint64_t lastFrame = 0;
  };

  void CreateResources();
  void MakeWorldPipelines();
  TextureHandle TextureFor(const TexturePtr* texture, bool repeat);
  void PurgeTextures();

  void DrawSky(const Camera& camera, const CameraGradient* gradient, float aspect);
  void ShadowPass(int size);
  void DrawMeshes(const std::vector<MeshItem>& items, bool seeThrough);
  void DrawMesh(const MeshItem& item, bool seeThrough);
  void DrawSeeThrough();
  void DrawSprite(const SpriteItem& item);
  void DrawParticles(const ParticleEmitter& emitter);
  // Draws `count` world-space vertices already in `vertices`, untextured and white-tinted.
  void DrawWorldVertices(PipelineHandle pipeline, BufferHandle vertices, float shape, int count);
  void DrawDebug(Engine& engine);
  void DrawUi(int width, int height);
  void ApplyLitFrame(PipelineHandle pipeline);

  Device& device_;
  bool ready_ = false;
  bool pipelinesChecked_ = false;
  bool worldPipelines_ = false;  // lit, shadow and unlit made
  GpuMesh meshes_[8];
  PipelineHandle litCulled_, litTwoSided_, litSeeThroughCulled_, litSeeThroughTwoSided_;
  PipelineHandle shadowCulled_, shadowTwoSided_;
  PipelineHandle unlit_, unlitLines_, sky_, uiPipeline_;
  BufferHandle skyTriangle_, spriteQuad_, particleBuffer_, lineBuffer_, uiBuffer_;
  TextureHandle white_, shadowMap_;
  TargetHandle shadowTarget_;
  int shadowSize_ = 0;

  std::unordered_map<const Texture*, CachedTexture> textures_;
  uint64_t frame_ = 0;

  DrawList drawList_;
  UiBatch ui_;
  std::vector<float> scratch_;        // particle vertices
  std::vector<uint8_t> lineScratch_;  // debug line vertices
  Lighting lighting_;
  bool customLighting_ = false;
  Mat4 viewProj_;
  Mat4 lightViewProj_;
  Vec3 eye_;
  Vec3 cameraRight_, cameraUp_;
  bool shadowsOn_ = false;
  PipelineHandle appliedLit_;
};

}  // namespace qt::render
