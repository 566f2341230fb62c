/*
 * Draws one frame of the engine's scene through a Device. Render collects the camera's draw list,
 * draws the shadow map in a pass of its own, then fills the main pass in a fixed order: sky,
 * opaque meshes, see-through items, debug shapes and last the UI. The camera and light matrices
 * are left in members by Render and ShadowPass for the draw methods to read, so those must run
 * after them. Device textures are cached by TextureFor and let go by PurgeTextures. `appliedLit_`
 * remembers which lit pipeline is current, and has to be cleared whenever another pipeline is
 * applied.
 */
#include "render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/camera.h"
#include "engine/camera_gradient.h"
#include "engine/debug_draw.h"
#include "engine/engine.h"
#include "engine/particles.h"
#include "render/mesh_builder.h"
#include "render/shaders.h"

namespace qt::render {
namespace {

using shaders::LitUniform;
using shaders::NameUniforms;
using shaders::SetUniform;
using shaders::ShadowUniform;
using shaders::SkyUniform;
using shaders::UiUniform;
using shaders::UnlitUniform;

// The layout is shared with the device: position at byte 0, uv at 12, colour at 20, 24 bytes in
// all. UnlitDesc repeats these offsets as numbers, and DrawParticles counts on the size being a
// whole number of floats.
struct UnlitVertex {
  float x, y, z, u, v;
  uint8_t rgba[4];
};

// The clamp comes first because converting an out-of-range float to a byte is undefined; adding
// 0.5 rounds to nearest, so 0.5 gives 128 and 1.7 gives 255.
uint8_t Byte(float f) { return static_cast<uint8_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Fills four floats even where the uniform is a Vec3: ApplyLitFrame sends just the first three and
// so drops alpha.
void Vec4Of(Color c, float out[4]) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
  out[3] = c.a;
}

// The inverse transpose of the model matrix's upper 3x3, up to scale (normals are normalised
// in the shader): its cofactor matrix, column-major.
void NormalMatrix(const Mat4& m, float out[9]) {
  // Row and column access, so that the cofactor formula below does not depend on how Mat4 stores
  // its elements.
  auto a = [&](int r, int c) { return m.At(r, c); };
  float cof[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      // Taking the next two rows and columns cyclically gives each cofactor its sign without a
      // separate +/- pattern. A scale of (2, 1, 1) yields the diagonal (1, 2, 2), which is the
      // inverse transpose (0.5, 1, 1) times the determinant 2. No division is needed, so a model
      // flattened to zero on one axis does not divide by zero.
      int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
      cof[r][c] = a(r1, c1) * a(r2, c2) - a(r1, c2) * a(r2, c1);
    }
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) out[c * 3 + r] = cof[r][c];
}

// Maps z = near to -1 and z = far to +1, the depth range of GL clip space, with z growing away
// from the viewer. With near 0 and far 50, z = 25 lands on 0. The elements not set here rely on a
// new Mat4 being the identity.
Mat4 Orthographic(float halfWidth, float halfHeight, float near, float far) {
  Mat4 p;
  p.At(0, 0) = 1 / halfWidth;
  p.At(1, 1) = 1 / halfHeight;
  p.At(2, 2) = 2 / (far - near);
  p.At(2, 3) = -(far + near) / (far - near);
  return p;
}

// The four lit pipelines come from these two flags. See-through surfaces still test depth, so
// opaque ones in front hide them, but they do not write it, so they cannot hide one another. The
// attribute offsets 0, 12 and 24 must follow MeshVertex: position, normal, uv.
PipelineDesc LitDesc(bool cull, bool seeThrough) {
  PipelineDesc d;
  d.vertexSource = shaders::kLitVertex;
  d.fragmentSource = shaders::kLitFragment;
  d.stride = sizeof(MeshVertex);
  d.attributes[0] = {0, 3, AttributeType::Float, 0};
  d.attributes[1] = {1, 3, AttributeType::Float, 12};
  d.attributes[2] = {2, 2, AttributeType::Float, 24};
  d.attributes[3] = {-1, 0, AttributeType::Float, 0};
  d.samplers[0] = "uMainTexture";
  d.samplers[1] = "uShadowMap";
  NameUniforms<LitUniform>(d);
  d.cull = cull ? Cull::Back : Cull::None;
  d.depthTest = true;
  d.depthWrite = !seeThrough;
  d.blend = seeThrough ? Blend::Alpha : Blend::Opaque;
  return d;
}

// Draws the same vertex buffers as the lit pipelines, hence the full MeshVertex stride though just
// the position is read. Depth alone is written, and the bias offsets it so that a lit surface is
// less apt to shadow itself.
PipelineDesc ShadowDesc(bool cull) {
  PipelineDesc d;
  d.vertexSource = shaders::kShadowVertex;
  d.fragmentSource = shaders::kShadowFragment;
  d.stride = sizeof(MeshVertex);
  d.attributes[0] = {0, 3, AttributeType::Float, 0};
  d.attributes[1] = {-1, 0, AttributeType::Float, 0};
  NameUniforms<ShadowUniform>(d);
  d.cull = cull ? Cull::Back : Cull::None;
  d.depthTest = true;
  d.depthWrite = true;
  d.colorWrite = false;
  d.depthBias = 2.0f;
  return d;
}

// Shared by sprites, particles and debug lines; triangles or lines is the one difference between
// the two pipelines made from it. The colour is four bytes at offset 20, normalised to 0..1 for
// the shader.
PipelineDesc UnlitDesc(Primitive primitive) {
  PipelineDesc d;
  d.vertexSource = shaders::kUnlitVertex;
  d.fragmentSource = shaders::kUnlitFragment;
  d.stride = sizeof(UnlitVertex);
  d.attributes[0] = {0, 3, AttributeType::Float, 0};
  d.attributes[1] = {1, 2, AttributeType::Float, 12};
  d.attributes[2] = {2, 4, AttributeType::UByteNorm, 20};
  d.attributes[3] = {-1, 0, AttributeType::Float, 0};
  d.samplers[0] = "uMainTexture";
  NameUniforms<UnlitUniform>(d);
  d.blend = Blend::Alpha;
  d.depthTest = true;
  d.primitive = primitive;
  return d;
}

}  // namespace

// The device must outlive the renderer, since the destructor hands every resource back to it.
Renderer::Renderer(Device& device) : device_(device) { CreateResources(); }

// If MakeWorldPipelines never ran, the meshes and world pipelines are still null handles here, so
// the device's Destroy calls have to accept those. The shadow target goes before the depth texture
// it draws into.
Renderer::~Renderer() {
  for (GpuMesh& m : meshes_) {
    device_.DestroyBuffer(m.vertices);
    device_.DestroyBuffer(m.indices);
  }
  for (PipelineHandle p : {litCulled_, litTwoSided_, litSeeThroughCulled_, litSeeThroughTwoSided_,
                           shadowCulled_, shadowTwoSided_, unlit_, unlitLines_, sky_, uiPipeline_})
    device_.DestroyPipeline(p);
  for (BufferHandle b : {skyTriangle_, spriteQuad_, particleBuffer_, lineBuffer_, uiBuffer_})
    device_.DestroyBuffer(b);
  device_.DestroyTarget(shadowTarget_);
  device_.DestroyTexture(shadowMap_);
  device_.DestroyTexture(white_);
  for (auto& [key, t] : textures_) device_.DestroyTexture(t.handle);
}

// The old handles are dropped without Destroy calls, because their resources went with the lost
// context. The device resets first, so that CreateResources makes its handles in the new context.
// Clearing `textures_` makes TextureFor send each texture again from its pixels in memory at its
// next use; meshes and world pipelines return with the next MakeWorldPipelines.
void Renderer::ContextRestored() {
  device_.ContextRestored();
  for (GpuMesh& m : meshes_) m = {};
  litCulled_ = litTwoSided_ = litSeeThroughCulled_ = litSeeThroughTwoSided_ = {};
  shadowCulled_ = shadowTwoSided_ = unlit_ = unlitLines_ = sky_ = uiPipeline_ = {};
  skyTriangle_ = spriteQuad_ = particleBuffer_ = lineBuffer_ = uiBuffer_ = {};
  white_ = shadowMap_ = {};
  shadowTarget_ = {};
  shadowSize_ = 0;
  appliedLit_ = {};
  textures_.clear();
  CreateResources();
}

// From this call on, Render takes the lighting as given and no longer tints its ambient colours
// from the camera's gradient.
void Renderer::SetLighting(const Lighting& lighting) {
  lighting_ = lighting;
  customLighting_ = true;
}

// Makes what a screen of sky and UI needs and leaves the rest to MakeWorldPipelines. It serves
// both the constructor and ContextRestored, so it has to set the three progress flags again as
// well as the handles.
void Renderer::CreateResources() {
  // The first screen's pipelines first.
  PipelineDesc ui;
  ui.vertexSource = shaders::kUiVertex;
  ui.fragmentSource = shaders::kUiFragment;
  ui.stride = sizeof(UiVertex);
  ui.attributes[0] = {0, 2, AttributeType::Float, static_cast<int>(offsetof(UiVertex, x))};
  ui.attributes[1] = {1, 2, AttributeType::Float, static_cast<int>(offsetof(UiVertex, u))};
  ui.attributes[2] = {2, 4, AttributeType::UByteNorm, static_cast<int>(offsetof(UiVertex, rgba))};
  ui.attributes[3] = {3, 4, AttributeType::Float, static_cast<int>(offsetof(UiVertex, mode))};
  ui.attributes[4] = {4, 2, AttributeType::Float, static_cast<int>(offsetof(UiVertex, lx))};
  ui.attributes[5] = {-1, 0, AttributeType::Float, 0};
  ui.samplers[0] = "uMainTexture";
  NameUniforms<UiUniform>(ui);
  ui.blend = Blend::Alpha;
  uiPipeline_ = device_.CreatePipeline(ui);

  // The sky's after it: a driver that builds them in turn has the UI's soonest, which every
  // first screen draws, while a first screen without a camera (the title) has no sky.
  PipelineDesc sky;
  sky.vertexSource = shaders::kSkyVertex;
  sky.fragmentSource = shaders::kSkyFragment;
  sky.stride = 8;
  sky.attributes[0] = {0, 2, AttributeType::Float, 0};
  sky.attributes[1] = {-1, 0, AttributeType::Float, 0};
  sky.samplers[0] = "uGradient";
  NameUniforms<SkyUniform>(sky);
  sky_ = device_.CreatePipeline(sky);

  worldPipelines_ = false;  // MakeWorldPipelines, with the meshes

  // One triangle covers the whole screen: its long side runs from (3, -1) to (-1, 3) through the
  // corner (1, 1), so the square -1..1 lies inside it. The stride of 8 above is these two floats.
  const float triangle[] = {-1, -1, 3, -1, -1, 3};
  skyTriangle_ =
      device_.CreateBuffer({BufferKind::Vertex, Usage::Immutable, triangle, sizeof(triangle)});
  const UnlitVertex quad[6] = {
      {-0.5f, -0.5f, 0, 0, 0, {255, 255, 255, 255}}, {0.5f, -0.5f, 0, 1, 0, {255, 255, 255, 255}},
      {0.5f, 0.5f, 0, 1, 1, {255, 255, 255, 255}},   {-0.5f, -0.5f, 0, 0, 0, {255, 255, 255, 255}},
      {0.5f, 0.5f, 0, 1, 1, {255, 255, 255, 255}},   {-0.5f, 0.5f, 0, 0, 1, {255, 255, 255, 255}},
  };
  spriteQuad_ = device_.CreateBuffer({BufferKind::Vertex, Usage::Immutable, quad, sizeof(quad)});
  // The three dynamic buffers start without data and are filled just before they are drawn. A
  // particle takes six vertices of 24 bytes, so 64 KiB has room for 455 of them.
  particleBuffer_ = device_.CreateBuffer({BufferKind::Vertex, Usage::Dynamic, nullptr, 64 * 1024});
  lineBuffer_ = device_.CreateBuffer({BufferKind::Vertex, Usage::Dynamic, nullptr, 16 * 1024});
  uiBuffer_ = device_.CreateBuffer({BufferKind::Vertex, Usage::Dynamic, nullptr, 64 * 1024});
  const uint8_t white[4] = {255, 255, 255, 255};
  // Bound wherever an item has no usable texture, so that the samplers have something to read.
  white_ =
      device_.CreateTexture({1, 1, PixelFormat::Rgba8, Filter::Nearest, Wrap::Clamp, white, false});

  // A null handle here means that the pipeline could not be made. The world's pipelines are joined
  // to this result later, and nothing but a new CreateResources can turn `ready_` back on.
  ready_ = sky_ && uiPipeline_;
  pipelinesChecked_ = false;
}

// Runs once per CreateResources. The flag is set before the work, so a failure is not tried again
// each frame: it leaves `ready_` false and Render then stops early.
void Renderer::MakeWorldPipelines() {
  if (worldPipelines_) return;
  worldPipelines_ = true;
  // The meshes too: only the world draws them, and a first screen of UI alone need not wait
  // while they are built and sent.
  for (int k = 0; k < kMeshKindCount; ++k) {
    // The enum's value is the index into `meshes_`, here and in DrawMesh and ShadowPass, so the
    // kinds must run from 0 to `kMeshKindCount` - 1 without gaps.
    MeshData data = BuildMesh(static_cast<MeshKind>(k));
    GpuMesh& m = meshes_[k];
    m.vertices = device_.CreateBuffer({BufferKind::Vertex, Usage::Immutable, data.vertices.data(),
                                       data.vertices.size() * sizeof(MeshVertex)});
    m.indices = device_.CreateBuffer({BufferKind::Index, Usage::Immutable, data.indices.data(),
                                      data.indices.size() * sizeof(uint16_t)});
    // The count is of indices, not triangles: the plain cube has 6 faces of 2 triangles, so 36.
    m.count = static_cast<int>(data.indices.size());
  }
  litCulled_ = device_.CreatePipeline(LitDesc(true, false));
  litTwoSided_ = device_.CreatePipeline(LitDesc(false, false));
  litSeeThroughCulled_ = device_.CreatePipeline(LitDesc(true, true));
  litSeeThroughTwoSided_ = device_.CreatePipeline(LitDesc(false, true));
  shadowCulled_ = device_.CreatePipeline(ShadowDesc(true));
  shadowTwoSided_ = device_.CreatePipeline(ShadowDesc(false));
  unlit_ = device_.CreatePipeline(UnlitDesc(Primitive::Triangles));
  PipelineDesc lines = UnlitDesc(Primitive::Lines);
  unlitLines_ = device_.CreatePipeline(lines);
  ready_ = ready_ && litCulled_ && litTwoSided_ && litSeeThroughCulled_ && litSeeThroughTwoSided_ &&
           shadowCulled_ && shadowTwoSided_ && unlit_ && unlitLines_;
}

// Stricter than what Render asks for: it makes the world's pipelines now and has the device report
// on all the builds. The device is asked once and the result kept, so later calls are cheap.
bool Renderer::Ready() {
  MakeWorldPipelines();
  if (!pipelinesChecked_) {
    pipelinesChecked_ = true;
    if (!device_.FinishPipelines()) ready_ = false;
  }
  return ready_;
}

// Gives the device's copy of a texture, creating or refreshing it first when needed, and marks it
// as used in this frame. `repeat` chooses between a mipmapped, repeating texture for meshes and a
// clamped one for sprites, UI and sky.
TextureHandle Renderer::TextureFor(const TexturePtr* texture, bool repeat) {
  if (!texture || !*texture) return white_;
  const Texture& t = **texture;
  // Guards the uploads below, which read width x height x channels bytes: a 64 x 32 texture with
  // four channels needs 8192. The factors are widened to size_t before multiplying so that large
  // sizes do not overflow an int. What does not fit draws as white.
  if (t.width <= 0 || t.height <= 0 || (t.channels != 4 && t.channels != 1) ||
      t.rgba.size() < static_cast<size_t>(t.width) * static_cast<size_t>(t.height) *
                          static_cast<size_t>(t.channels))
    return white_;
  // A texture not seen before gets an empty entry here, whose null handle leads to the creation
  // below. The entry observes its owner without keeping it alive, as `expired` shows.
  CachedTexture& entry = textures_[&t];
  // The same address may come back for a new texture once the old one is gone: the owner
  // check tells them apart.
  bool sameOwner = !entry.owner.owner_before(*texture) && !texture->owner_before(entry.owner) &&
                   !entry.owner.expired();
  // A new owner or size needs a new device texture, as the updates below replace pixels but cannot
  // resize. Resetting the entry sends it on to the creation branch.
  if (entry.handle && (!sameOwner || entry.width != t.width || entry.height != t.height)) {
    device_.DestroyTexture(entry.handle);
    entry = {};
  }
  if (!entry.handle) {
    entry.owner = *texture;
    entry.width = t.width;
    entry.height = t.height;
    entry.version = t.version;
    entry.handle = device_.CreateTexture(
        {t.width, t.height, t.channels == 1 ? PixelFormat::R8 : PixelFormat::Rgba8,
         repeat ? Filter::Mipmap : Filter::Linear, repeat ? Wrap::Repeat : Wrap::Clamp,
         t.rgba.data(), false});
  } else if (entry.version != t.version) {
    // Only the rows that changed since the copy on the device, when the texture knows them:
    // a glyph drawn into the font atlas sends its shelf of rows, not the whole atlas.
    int first = 0, count = 0;
    // The pointer skips the rows before the first changed one: from row 10 of a one-channel
    // texture 512 wide, it starts 5120 bytes in. If the texture cannot name the rows, all of it is
    // sent.
    if (t.RowsChangedSince(entry.version, first, count))
      device_.UpdateTextureRows(entry.handle, first, count,
                                t.rgba.data() + static_cast<size_t>(first) *
                                                    static_cast<size_t>(t.width) *
                                                    static_cast<size_t>(t.channels));
    else
      device_.UpdateTexture(entry.handle, t.rgba.data());
    // Recorded after the upload, because RowsChangedSince needs the version that the device held
    // until now.
    entry.version = t.version;
  }
  // PurgeTextures measures disuse from this frame number, so a texture drawn every frame is kept.
  entry.lastFrame = frame_;
  return entry.handle;
}

void Renderer::PurgeTextures() {
  // Every few seconds, textures nobody drew for a while are let go.
  if (frame_ % 300 != 0) return;
  // A texture goes at once if its owner is gone, otherwise after more than 600 frames without use.
  // Because the check runs every 300 frames, that is 601 to 900 frames: one last drawn in frame 1
  // survives the check at 600 and goes at 900. If it is drawn again later, TextureFor simply
  // uploads it anew.
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.owner.expired() || frame_ - it->second.lastFrame > 600) {
      device_.DestroyTexture(it->second.handle);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

// The order of the steps matters: the draw list decides whether the world's pipelines are needed,
// the lighting must be settled before the shadow pass uses its direction, and the shadow map must
// be finished before the main pass samples it.
void Renderer::Render(Engine& engine, const FrameDesc& frame) {
  ++frame_;
  device_.ResetStats();
  Vec2 screen = engine.GetInput().ScreenSize();
  // A frame size of zero or less means the input's screen size. If that is empty too, the frame is
  // skipped below, which also keeps the aspect ratio from dividing by zero.
  int width = frame.width > 0 ? frame.width : static_cast<int>(screen.x);
  int height = frame.height > 0 ? frame.height : static_cast<int>(screen.y);
  // Each pipeline's build is waited for at its first use, so that a screen that draws only the
  // sky and the UI does not wait for the lit shaders.
  if (!ready_ || width <= 0 || height <= 0) return;

  Camera* camera = FindMainCamera(engine);
  const CameraGradient* gradient = nullptr;
  if (camera) {
    // The gradient is looked for on the camera's own object, and one that is not live counts as
    // none: no sky is drawn and the ambient light keeps its defaults.
    gradient = camera->Object().FindOwn<CameraGradient>();
    if (gradient && !gradient->IsLive()) gradient = nullptr;
    CollectDrawList(engine, *camera, drawList_);
  } else {
    // Without this, the last camera's items would stay in the list after the camera is gone.
    drawList_.Clear();
  }
  // The world's pipelines are sent to be built on the frame after the first, or on the first
  // frame that draws the world: a first screen of sky and UI alone is not kept waiting behind
  // them, and they are built long before a stage is entered from it.
  const bool drawsWorld =
      camera && (!drawList_.opaque.empty() || !drawList_.seeThrough.empty() ||
                 !drawList_.sprites.empty() || !drawList_.particles.empty() || frame.debugView);
  if (drawsWorld || frame_ > 1) MakeWorldPipelines();
  // Tested again because MakeWorldPipelines may just have found a pipeline that could not be made.
  if (!ready_) return;

  if (!customLighting_) {
    // Starts from the defaults each frame; blending into last frame's result would drift further
    // towards the sky's colour with every frame.
    lighting_ = Lighting{};
    if (gradient && gradient->colorCount > 0) {
      // The sky tints the ambient light, so that each scene's objects sit in its colours.
      Color top = gradient->Evaluate(1), bottom = gradient->Evaluate(0);
      // The gradient's top is dimmed to 80 percent and mixed in at 35: a top red of 1 adds 0.28 to
      // 65 percent of the default red.
      lighting_.sky =
          Lerp(lighting_.sky, Color{top.r * 0.8f, top.g * 0.8f, top.b * 0.8f, 1}, 0.35f);
      lighting_.ground =
          Lerp(lighting_.ground, Color{bottom.r * 0.5f, bottom.g * 0.5f, bottom.b * 0.5f, 1}, 0.3f);
    }
  }

  // ShadowPass turns this on as its last step. If it is not called, or gives up early, DrawMesh
  // tells the shader that no mesh receives shadows.
  shadowsOn_ = false;
  if (camera && !drawList_.casters.Empty()) {
    shadowSize_ = frame.shadowMapSize > 0 ? frame.shadowMapSize : 1024;
    ShadowPass(shadowSize_);
  }

  PassDesc pass;
  pass.width = width;
  pass.height = height;
  pass.clearColor = true;
  pass.clearDepth = true;
  pass.color = camera ? camera->BackgroundColor() : Color{0.1f, 0.1f, 0.12f, 1};
  // The frame is cleared to full alpha whatever the camera's colour holds, so that a canvas with
  // an alpha channel does not let the page show through.
  pass.color.a = 1;
  device_.BeginPass(pass);
  if (camera) {
    // Kept for the draw methods: the eye for the lit shader, right and up for turning particles
    // towards the camera.
    eye_ = camera->GetTransform().Position();
    cameraRight_ = camera->GetTransform().Right();
    cameraUp_ = camera->GetTransform().Up();
    Mat4 projection = Mat4::Perspective(camera->FieldOfView(),
                                        static_cast<float>(width) / static_cast<float>(height),
                                        camera->NearClip(), camera->FarClip());
    // Applied right to left: world to view first, then view to clip space.
    viewProj_ = projection * camera->ViewMatrix();
    if (gradient)
      DrawSky(*camera, gradient, static_cast<float>(width) / static_cast<float>(height));
    // Opaque meshes come first so that their depth is complete when the see-through items, which
    // blend with what is already there, test against it.
    DrawMeshes(drawList_.opaque, false);
    DrawSeeThrough();
    if (frame.debugView) DrawDebug(engine);
  }
  // Outside the camera's block, so that a scene without a camera still shows its UI over the
  // cleared background.
  BuildUiBatch(engine, ui_);
  DrawUi(width, height);
  device_.EndPass();
  // After the pass has ended, so that no texture is destroyed while this frame's draws may still
  // bind it.
  PurgeTextures();
}

// Fills the screen from the gradient's baked texture or from arrays of colour stops. Both are set
// up either way, and the `Baked` uniform tells the shader which one to use.
void Renderer::DrawSky(const Camera&, const CameraGradient* gradient, float aspect) {
  device_.ApplyPipeline(sky_);
  Bindings b;
  b.vertices = skyTriangle_;
  if (gradient->bakeToTexture)
    b.textures[0] = TextureFor(&gradient->Baked(), false);
  else
    b.textures[0] = white_;
  device_.ApplyBindings(b);
  float colors[CameraGradient::kMaxColors * 4];
  float positions[CameraGradient::kMaxColors];
  // At least one colour, so the code below need not handle an empty gradient, and at most what the
  // uniform arrays hold.
  int count = std::clamp(gradient->colorCount, 1, CameraGradient::kMaxColors);
  for (int i = 0; i < CameraGradient::kMaxColors; ++i) {
    // Samples the gradient at even steps: three colours give 0, 0.5 and 1. The slots beyond repeat
    // the last colour while their positions run on to 1.5, 2 and so forth, so the arrays are fully
    // set. A single colour is treated apart, since count - 1 would be a division by zero.
    Vec4Of(gradient->Evaluate(count > 1 ? static_cast<float>(std::min(i, count - 1)) /
                                              static_cast<float>(count - 1)
                                        : 0),
           colors + i * 4);
    positions[i] = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0;
  }
  // With its own positions, the gradient's stops replace the even samples in the first `count`
  // slots; the later slots keep their values from above.
  if (gradient->usePositions) {
    for (int i = 0; i < count; ++i) {
      Vec4Of(gradient->colors[static_cast<size_t>(i)], colors + i * 4);
      positions[i] = gradient->positions[static_cast<size_t>(i)];
    }
  }
  float countF = static_cast<float>(count);
  float direction = static_cast<float>(static_cast<int>(gradient->direction));
  float baked = gradient->bakeToTexture ? 1.0f : 0.0f;
  SetUniform(device_, SkyUniform::Colors, UniformType::Vec4, colors, CameraGradient::kMaxColors);
  SetUniform(device_, SkyUniform::Positions, UniformType::Float, positions,
             CameraGradient::kMaxColors);
  SetUniform(device_, SkyUniform::Count, UniformType::Float, &countF);
  SetUniform(device_, SkyUniform::Direction, UniformType::Float, &direction);
  SetUniform(device_, SkyUniform::Center, UniformType::Vec2, &gradient->center.x);
  SetUniform(device_, SkyUniform::Radius, UniformType::Float, &gradient->radius);
  SetUniform(device_, SkyUniform::Aspect, UniformType::Float, &aspect);
  SetUniform(device_, SkyUniform::Baked, UniformType::Float, &baked);
  device_.Draw(0, 3);
}

// Fits an orthographic view along the light around everything that casts a shadow, then draws the
// casters' depth into the shadow map. It leaves `lightViewProj_` for ApplyLitFrame.
void Renderer::ShadowPass(int size) {
  if (!shadowMap_ || shadowSize_ != size) {
    device_.DestroyTarget(shadowTarget_);
    device_.DestroyTexture(shadowMap_);
    shadowMap_ = device_.CreateTexture(
        {size, size, PixelFormat::Depth, Filter::Linear, Wrap::Clamp, nullptr, true});
    shadowTarget_ = device_.CreateTarget({shadowMap_});
  }
  // Without a target the frame goes on unshadowed, as `shadowsOn_` is still false.
  if (!shadowTarget_) return;
  const Bounds& b = drawList_.casters;
  Vec3 centre = (b.lo + b.hi) * 0.5f;
  // Half the box's diagonal is a sphere around it, so the casters fit from whatever side the light
  // comes. A box of 6 x 2 x 3 has a diagonal of 7, which with the margin makes a radius of 5.
  float radius = (b.hi - b.lo).Length() * 0.5f + 1.5f;
  Vec3 dir = lighting_.direction.Normalized();
  // An up vector nearly parallel to the light would leave the rotation undefined, so a light
  // shining almost straight up or down uses forward instead.
  Quat rotation = Quat::LookRotation(dir, std::abs(dir.y) > 0.99f ? Vec3::Forward() : Vec3::Up());
  // Snap the centre to whole texels in the light's frame so the shadow's edge never crawls.
  float texel = 2 * radius / static_cast<float>(size);
  // In the light's frame, x and y run along the map's texels, and those are rounded; z is the
  // depth and can stay. With radius 5 and a map of 1024 the step is 10 / 1024, about 0.0098 units.
  Vec3 local = rotation.Inverse() * centre;
  local = {std::round(local.x / texel) * texel, std::round(local.y / texel) * texel, local.z};
  centre = rotation * local;
  // The view starts radius + 20 before the centre and reaches 2 x radius + 40, so the centre lies
  // halfway: for radius 5, it is 25 deep in a range of 50. The extra 20 at both ends leaves room
  // along the light beyond the casters' sphere.
  Vec3 origin = centre - dir * (radius + 20);
  // InverseRigid is enough because this matrix has rotation and translation but a scale of one.
  Mat4 view = Mat4::TRS(origin, rotation, Vec3::One()).InverseRigid();
  lightViewProj_ = Orthographic(radius, radius, 0.1f, 2 * radius + 40) * view;

  PassDesc pass;
  pass.target = shadowTarget_;
  pass.width = pass.height = size;
  pass.clearDepth = true;
  device_.BeginPass(pass);
  // Two rounds over the items, so that each pipeline is applied once. Uniforms belong to the
  // pipeline in use, so the light's matrix has to be set again after each change.
  for (int twoSided = 0; twoSided < 2; ++twoSided) {
    device_.ApplyPipeline(twoSided ? shadowTwoSided_ : shadowCulled_);
    SetUniform(device_, ShadowUniform::LightViewProj, UniformType::Mat4, lightViewProj_.m);
    for (const MeshItem& item : drawList_.opaque) {
      if (!item.castShadows) continue;
      // Quads and planes are single sheets; with back faces culled, one turned away from the light
      // would cast no shadow. The closed meshes go in the first round, with culling.
      bool flat = item.mesh == MeshKind::Quad || item.mesh == MeshKind::Plane;
      if (flat != (twoSided == 1)) continue;
      const GpuMesh& m = meshes_[static_cast<int>(item.mesh)];
      Bindings bind;
      bind.vertices = m.vertices;
      bind.indices = m.indices;
      device_.ApplyBindings(bind);
      SetUniform(device_, ShadowUniform::Model, UniformType::Mat4, item.model.m);
      device_.Draw(0, m.count);
    }
  }
  device_.EndPass();
  shadowsOn_ = true;
}

// Applies a lit pipeline and sets what is the same for all meshes of the frame, so that DrawMesh
// need send just the item's own values while the pipeline stays the same. `viewProj_`, `eye_` and
// the lighting must be set for this frame before.
void Renderer::ApplyLitFrame(PipelineHandle pipeline) {
  device_.ApplyPipeline(pipeline);
  appliedLit_ = pipeline;
  float v[4];
  SetUniform(device_, LitUniform::ViewProj, UniformType::Mat4, viewProj_.m);
  SetUniform(device_, LitUniform::LightViewProj, UniformType::Mat4, lightViewProj_.m);
  Vec3 dir = lighting_.direction.Normalized();
  SetUniform(device_, LitUniform::LightDirection, UniformType::Vec3, &dir.x);
  Vec4Of(lighting_.light, v);
  SetUniform(device_, LitUniform::LightColor, UniformType::Vec3, v);
  Vec4Of(lighting_.sky, v);
  SetUniform(device_, LitUniform::SkyColor, UniformType::Vec3, v);
  Vec4Of(lighting_.ground, v);
  SetUniform(device_, LitUniform::GroundColor, UniformType::Vec3, v);
  SetUniform(device_, LitUniform::Eye, UniformType::Vec3, &eye_.x);
  // The size of one shadow map texel in texture coordinates, 1/1024 for a map of 1024. The size is
  // still 0 until the first shadow pass, hence the max.
  float texel[2] = {1.0f / static_cast<float>(std::max(shadowSize_, 1)),
                    1.0f / static_cast<float>(std::max(shadowSize_, 1))};
  SetUniform(device_, LitUniform::ShadowTexel, UniformType::Vec2, texel);
}

// Draws one lit mesh, for the opaque list, the see-through list and the debug solids alike. Flat
// meshes take the two-sided pipeline so that they are seen from behind too.
void Renderer::DrawMesh(const MeshItem& item, bool seeThrough) {
  bool flat = item.mesh == MeshKind::Quad || item.mesh == MeshKind::Plane;
  PipelineHandle pipeline = seeThrough ? (flat ? litSeeThroughTwoSided_ : litSeeThroughCulled_)
                                       : (flat ? litTwoSided_ : litCulled_);
  // Comparing with the last lit pipeline skips the frame's uniforms for runs of like meshes. That
  // holds only if whoever applies another pipeline in between clears `appliedLit_`.
  if (appliedLit_.id != pipeline.id) ApplyLitFrame(pipeline);
  const GpuMesh& m = meshes_[static_cast<int>(item.mesh)];
  Bindings b;
  b.vertices = m.vertices;
  b.indices = m.indices;
  b.textures[0] = item.texture ? TextureFor(item.texture, true) : white_;
  // The white texture fills the slot until there is a shadow map; `receive` is 0 in that case.
  b.textures[1] = shadowMap_ ? shadowMap_ : white_;
  device_.ApplyBindings(b);
  float normal[9];
  NormalMatrix(item.model, normal);
  float color[4];
  Vec4Of(item.color, color);
  float useTexture = item.texture ? 1.0f : 0.0f;
  // Needs both a shadow map drawn this frame and an item that wants shadows: the map and its
  // matrix may be left over from an earlier frame.
  float receive = shadowsOn_ && item.receiveShadows ? 1.0f : 0.0f;
  SetUniform(device_, LitUniform::Model, UniformType::Mat4, item.model.m);
  SetUniform(device_, LitUniform::NormalMatrix, UniformType::Mat3, normal);
  SetUniform(device_, LitUniform::Color, UniformType::Vec4, color);
  SetUniform(device_, LitUniform::TextureOffset, UniformType::Vec2, &item.textureOffset.x);
  SetUniform(device_, LitUniform::UseTexture, UniformType::Float, &useTexture);
  SetUniform(device_, LitUniform::ReceiveShadows, UniformType::Float, &receive);
  device_.Draw(0, m.count);
}

void Renderer::DrawMeshes(const std::vector<MeshItem>& items, bool seeThrough) {
  // The sky's pipeline may be current, and the uniforms set in the last frame hold an old camera,
  // so the first mesh has to apply its pipeline afresh.
  appliedLit_ = {};
  for (const MeshItem& item : items) DrawMesh(item, seeThrough);
}

// Walks meshes, sprites and particles in the one order of the draw list. Drawing kind by kind
// would save pipeline changes but spoil the blending, as these surfaces do not sort themselves out
// by depth.
void Renderer::DrawSeeThrough() {
  appliedLit_ = {};
  for (const SeeThroughItem& s : drawList_.seeThrough) {
    switch (s.kind) {
      case SeeThroughKind::Mesh:
        DrawMesh(drawList_.meshes[static_cast<size_t>(s.index)], true);
        break;
      case SeeThroughKind::Sprite:
        // DrawSprite applies the unlit pipeline. Without this, a following mesh with the same lit
        // pipeline as before would skip ApplyLitFrame and draw with the wrong one.
        appliedLit_ = {};
        DrawSprite(drawList_.sprites[static_cast<size_t>(s.index)]);
        break;
      case SeeThroughKind::Particles:
        appliedLit_ = {};
        DrawParticles(*drawList_.particles[static_cast<size_t>(s.index)]);
        break;
    }
  }
}

// Draws a unit quad placed by the item's model matrix. `shape` is 1 with a texture and 0 without;
// DrawParticles passes 2 to the same shader.
void Renderer::DrawSprite(const SpriteItem& item) {
  device_.ApplyPipeline(unlit_);
  Bindings b;
  b.vertices = spriteQuad_;
  b.textures[0] = item.texture ? TextureFor(item.texture, false) : white_;
  device_.ApplyBindings(b);
  float color[4];
  Vec4Of(item.color, color);
  float shape = item.texture ? 1.0f : 0.0f;
  SetUniform(device_, UnlitUniform::Model, UniformType::Mat4, item.model.m);
  SetUniform(device_, UnlitUniform::ViewProj, UniformType::Mat4, viewProj_.m);
  SetUniform(device_, UnlitUniform::Color, UniformType::Vec4, color);
  // Sends four floats starting at x, so the rectangle's members must lie next to each other in the
  // order the shader reads.
  SetUniform(device_, UnlitUniform::UvRect, UniformType::Vec4, &item.uv.x);
  SetUniform(device_, UnlitUniform::Shape, UniformType::Float, &shape);
  device_.Draw(0, 6);
}

// Turns each particle into a square facing the camera, built in world space from the camera's
// right and up. All of an emitter's particles go out in one draw.
void Renderer::DrawParticles(const ParticleEmitter& emitter) {
  const std::vector<Particle>& particles = emitter.Particles();
  size_t floatsPerVertex = sizeof(UnlitVertex) / sizeof(float);
  // Each particle is two triangles of 6 vertices at 6 floats, so 36 floats; ten particles take 360
  // floats, or 1440 bytes.
  scratch_.resize(particles.size() * 6 * floatsPerVertex);
  auto* out = reinterpret_cast<UnlitVertex*>(scratch_.data());
  for (const Particle& p : particles) {
    // Half the size to each side of the position, so `size` is the square's full width.
    Vec3 r = cameraRight_ * (p.size * 0.5f), u = cameraUp_ * (p.size * 0.5f);
    uint8_t c[4] = {Byte(p.color.r), Byte(p.color.g), Byte(p.color.b), Byte(p.color.a)};
    Vec3 corners[4] = {p.position - r - u, p.position + r - u, p.position + r + u,
                       p.position - r + u};
    const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    // The corners go round the square, so 0 1 2 and 0 2 3 split it along the diagonal they share.
    for (int i : {0, 1, 2, 0, 2, 3}) {
      *out++ = {corners[i].x, corners[i].y, corners[i].z, us[i], vs[i], {c[0], c[1], c[2], c[3]}};
    }
  }
  device_.UpdateBuffer(particleBuffer_, scratch_.data(),
                       particles.size() * 6 * sizeof(UnlitVertex));
  // Must follow the upload directly: the next emitter overwrites the same buffer.
  DrawWorldVertices(unlit_, particleBuffer_, 2, static_cast<int>(particles.size() * 6));
}

// For vertices that are already in world space and carry their own colours, so the model matrix is
// the identity and the colour uniform plain white.
void Renderer::DrawWorldVertices(PipelineHandle pipeline, BufferHandle vertices, float shape,
                                 int count) {
  device_.ApplyPipeline(pipeline);
  Bindings b;
  b.vertices = vertices;
  b.textures[0] = white_;
  device_.ApplyBindings(b);
  Mat4 identity;
  const float white[4] = {1, 1, 1, 1};
  const float uv[4] = {0, 0, 1, 1};
  SetUniform(device_, UnlitUniform::Model, UniformType::Mat4, identity.m);
  SetUniform(device_, UnlitUniform::ViewProj, UniformType::Mat4, viewProj_.m);
  SetUniform(device_, UnlitUniform::Color, UniformType::Vec4, white);
  SetUniform(device_, UnlitUniform::UvRect, UniformType::Vec4, uv);
  SetUniform(device_, UnlitUniform::Shape, UniformType::Float, &shape);
  device_.Draw(0, count);
}

// Lines are gathered from all shapes and drawn together at the end, while solid cubes and spheres
// are drawn at once as see-through meshes.
void Renderer::DrawDebug(Engine& engine) {
  CollectDebugDraw(engine);
  const std::vector<DebugShape>& shapes = engine.Debug().Shapes();
  lineScratch_.clear();
  size_t lineCount = 0;
  // Moves both ends to world space right away, since the one draw at the end has no matrix per
  // shape. `lineCount` counts vertices, hence the 2.
  auto line = [&](const Mat4& m, Vec3 a, Vec3 b, Color c) {
    Vec3 wa = m.TransformPoint(a), wb = m.TransformPoint(b);
    uint8_t k[4] = {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
    const UnlitVertex pair[2] = {{wa.x, wa.y, wa.z, 0, 0, {k[0], k[1], k[2], k[3]}},
                                 {wb.x, wb.y, wb.z, 0, 0, {k[0], k[1], k[2], k[3]}}};
    const auto* bytes = reinterpret_cast<const uint8_t*>(pair);
    lineScratch_.insert(lineScratch_.end(), bytes, bytes + sizeof(pair));
    lineCount += 2;
  };
  appliedLit_ = {};
  for (const DebugShape& s : shapes) {
    switch (s.kind) {
      case DebugShapeKind::Line:
        line(s.matrix, s.a, s.b, s.color);
        break;
      case DebugShapeKind::WireCube: {
        // `b` holds the full size and `a` the centre. Each axis has four parallel edges, and the
        // two low bits of i choose their signs on the other axes, which makes the 12 edges: i = 2
        // gives -1 and +1.
        Vec3 h = s.b * 0.5f;
        for (int axis = 0; axis < 3; ++axis)
          for (int i = 0; i < 4; ++i) {
            float sa = (i & 1) ? 1.0f : -1.0f, sb = (i & 2) ? 1.0f : -1.0f;
            Vec3 from, to;
            if (axis == 0) from = {-h.x, sa * h.y, sb * h.z}, to = {h.x, sa * h.y, sb * h.z};
            if (axis == 1) from = {sa * h.x, -h.y, sb * h.z}, to = {sa * h.x, h.y, sb * h.z};
            if (axis == 2) from = {sa * h.x, sb * h.y, -h.z}, to = {sa * h.x, sb * h.y, h.z};
            line(s.matrix, s.a + from, s.a + to, s.color);
          }
        break;
      }
      case DebugShapeKind::WireSphere:
        // Three circles, in the xy, xz and yz planes, of 24 segments of 15 degrees each. The last
        // segment ends at at(24), a full turn, which closes the ring.
        for (int ring = 0; ring < 3; ++ring)
          for (int i = 0; i < 24; ++i) {
            auto at = [&](int k) {
              float t = static_cast<float>(k) / 24.0f * 2 * kPi;
              float c = std::cos(t) * s.radius, n = std::sin(t) * s.radius;
              return ring == 0 ? Vec3{c, n, 0} : ring == 1 ? Vec3{c, 0, n} : Vec3{0, c, n};
            };
            line(s.matrix, s.a + at(i), s.a + at(i + 1), s.color);
          }
        break;
      case DebugShapeKind::Cube:
      case DebugShapeKind::Sphere: {
        MeshItem item;
        bool cube = s.kind == DebugShapeKind::Cube;
        item.mesh = cube ? MeshKind::Cube : MeshKind::Sphere;
        // The built-in meshes are one unit across, so the scale is the full size: a sphere of
        // radius 3 is scaled by 6.
        Vec3 size = cube ? s.b : Vec3{s.radius * 2, s.radius * 2, s.radius * 2};
        item.model = s.matrix * Mat4::TRS(s.a, Quat::Identity(), size);
        item.color = s.color;
        // At most 0.6, so that the scene stays visible through a solid debug shape.
        item.color.a = std::min(item.color.a, 0.6f);
        item.receiveShadows = false;
        DrawMesh(item, true);
        break;
      }
    }
  }
  // With no lines there is nothing to upload or draw; the solids are already done.
  if (lineCount == 0) return;
  device_.UpdateBuffer(lineBuffer_, lineScratch_.data(), lineScratch_.size());
  DrawWorldVertices(unlitLines_, lineBuffer_, 0, static_cast<int>(lineCount));
}

// Uploads the whole batch once and draws ranges of it in the batch's order, later ones over
// earlier ones. The texture and clip can change from one range to the next.
void Renderer::DrawUi(int width, int height) {
  if (ui_.vertices.empty()) return;
  device_.UpdateBuffer(uiBuffer_, ui_.vertices.data(), ui_.vertices.size() * sizeof(UiVertex));
  device_.ApplyPipeline(uiPipeline_);
  float screen[2] = {static_cast<float>(width), static_cast<float>(height)};
  SetUniform(device_, UiUniform::Screen, UniformType::Vec2, screen);
  bool clipping = false;
  PixelRect scissor;
  for (const UiDraw& d : ui_.draws) {
    if (d.clipped) {
      // Whole pixels whose centres lie inside the clip.
      int x0 = static_cast<int>(std::lround(d.clip.x));
      int y0 = static_cast<int>(std::lround(d.clip.y));
      // Rounds the edges, not the width, so that clips sharing an edge neither overlap nor leave a
      // gap. An x of 10.4 and a width of 20.3 give edges 10 and 31, so 21 pixels.
      PixelRect area{x0, y0, static_cast<int>(std::lround(d.clip.x + d.clip.width)) - x0,
                     static_cast<int>(std::lround(d.clip.y + d.clip.height)) - y0};
      // Applied just when it differs from the scissor in force, as neighbouring draws often share
      // a clip.
      if (!clipping || !(area == scissor)) device_.ApplyScissor(&area);
      clipping = true;
      scissor = area;
    } else if (clipping) {
      device_.ApplyScissor(nullptr);
      clipping = false;
    }
    Bindings b;
    b.vertices = uiBuffer_;
    b.textures[0] = TextureFor(d.texture, false);
    device_.ApplyBindings(b);
    device_.Draw(d.first, d.count);
  }
  // The scissor would otherwise stay on after the UI, and in GL it limits clears as well as draws,
  // so the next frame would be cleared in part.
  if (clipping) device_.ApplyScissor(nullptr);
}

}  // namespace qt::render
