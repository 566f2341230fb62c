// The drawing device: buffers, textures, pipelines and passes behind small handles, each made
// from a *Desc whose zero fields mean the defaults. The renderer speaks only this; the GL
// backend (render/gl) draws with GLES 3 / WebGL 2 and the null backend draws nothing, so that
// tests and headless tools link without GL.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/handle_pool.h"
#include "engine/math.h"

namespace qt::render {

// A handle names a resource of one device: a slot and its generation, so that a handle kept
// past its resource's destruction reaches nothing, even once a new resource takes the slot. The
// default handle is "none".
struct BufferHandle {
  SlotId id;
  explicit operator bool() const { return static_cast<bool>(id); }
};
struct TextureHandle {
  SlotId id;
  explicit operator bool() const { return static_cast<bool>(id); }
};
struct PipelineHandle {
  SlotId id;
  explicit operator bool() const { return static_cast<bool>(id); }
};
struct TargetHandle {
  SlotId id;
  explicit operator bool() const { return static_cast<bool>(id); }
};

enum class BufferKind { Vertex, Index };  // index buffers hold 16-bit indices
enum class Usage { Immutable, Dynamic };

struct BufferDesc {
  BufferKind kind = BufferKind::Vertex;
  Usage usage = Usage::Immutable;
  const void* data = nullptr;  // may be null for a dynamic buffer
  size_t size = 0;             // bytes
};

enum class PixelFormat { Rgba8, R8, Depth };    // R8: one channel, sampled as red
enum class Filter { Linear, Nearest, Mipmap };  // Mipmap: trilinear, with mipmaps made
enum class Wrap { Clamp, Repeat };

struct TextureDesc {
  int width = 0;
  int height = 0;
  PixelFormat format = PixelFormat::Rgba8;
  Filter filter = Filter::Linear;
  Wrap wrap = Wrap::Clamp;
  const void* pixels = nullptr;  // rows bottom up; null leaves the texture undefined
  bool compareDepth = false;     // depth textures: sampled as a shadow map (sampler2DShadow)
};

// An offscreen target that renders into a depth texture (the shadow map).
struct TargetDesc {
  TextureHandle depth;
};

enum class AttributeType { Float, UByteNorm };

struct VertexAttribute {
  int location = -1;  // -1 ends the list
  int components = 0;
  AttributeType type = AttributeType::Float;
  int offset = 0;  // bytes
};

inline constexpr int kMaxAttributes = 6;
inline constexpr int kMaxSamplers = 4;
inline constexpr int kMaxUniforms = 24;

enum class Blend { Opaque, Alpha, Additive };
enum class Cull { None, Back };
enum class Primitive { Triangles, Lines };

struct PipelineDesc {
  // GLSL ES 3.00 bodies without a #version line; the backend adds the one its context needs.
  const char* vertexSource = nullptr;
  const char* fragmentSource = nullptr;
  int stride = 0;  // bytes per vertex
  VertexAttribute attributes[kMaxAttributes] = {};
  // Sampler uniform names, bound to texture units 0, 1, ... in this order.
  const char* samplers[kMaxSamplers] = {};
  // Uniform names; SetUniform addresses them by their index in this list.
  const char* uniforms[kMaxUniforms] = {};
  Blend blend = Blend::Opaque;
  Cull cull = Cull::None;
  Primitive primitive = Primitive::Triangles;
  bool depthTest = false;
  bool depthWrite = false;
  bool colorWrite = true;  // false for depth-only passes
  float depthBias = 0;     // slope-scaled polygon offset, for shadow casters
};

struct PassDesc {
  TargetHandle target;  // none: the screen
  int width = 0, height = 0;
  bool clearColor = false;
  Color color{0, 0, 0, 1};
  bool clearDepth = false;
};

// A rectangle of whole pixels of the pass's target, origin bottom-left.
struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  friend constexpr bool operator==(PixelRect, PixelRect) = default;
};

struct Bindings {
  BufferHandle vertices;
  BufferHandle indices;     // none: Draw counts vertices
  size_t vertexOffset = 0;  // bytes into the vertex buffer
  TextureHandle textures[kMaxSamplers] = {};
};

enum class UniformType { Float, Vec2, Vec3, Vec4, Mat3, Mat4, Int };

// What one frame cost, for tests and the benchmark.
struct DeviceStats {
  int passes = 0;
  int draws = 0;
  int64_t elements = 0;  // indices or vertices drawn
  int bufferUploads = 0;
  int textureUploads = 0;
  int64_t textureBytes = 0;  // pixel bytes sent to textures
};

class Device {
 public:
  virtual ~Device() = default;

  virtual BufferHandle CreateBuffer(const BufferDesc& desc) = 0;
  // Replaces a dynamic buffer's contents (it grows as needed).
  virtual void UpdateBuffer(BufferHandle buffer, const void* data, size_t size) = 0;
  virtual void DestroyBuffer(BufferHandle buffer) = 0;

  virtual TextureHandle CreateTexture(const TextureDesc& desc) = 0;
  // New pixels of the same size (rows bottom up).
  virtual void UpdateTexture(TextureHandle texture, const void* pixels) = 0;
  // New pixels for rows [firstRow, firstRow + rowCount) only, the whole width; `pixels` points
  // at the first of those rows.
  virtual void UpdateTextureRows(TextureHandle texture, int firstRow, int rowCount,
                                 const void* pixels) = 0;
  virtual void DestroyTexture(TextureHandle texture) = 0;

  virtual TargetHandle CreateTarget(const TargetDesc& desc) = 0;
  virtual void DestroyTarget(TargetHandle target) = 0;

  // None when the shaders are missing. A backend may build the program while the caller goes
  // on: whether it built is known after FinishPipelines, or at the pipeline's first use.
  virtual PipelineHandle CreatePipeline(const PipelineDesc& desc) = 0;
  // Waits until every pipeline made so far is built and reads each one's status: false when
  // one did not build (the backend logs why; its handle names nothing from then on).
  virtual bool FinishPipelines() { return true; }
  virtual void DestroyPipeline(PipelineHandle pipeline) = 0;

  virtual void BeginPass(const PassDesc& pass) = 0;
  virtual void ApplyPipeline(PipelineHandle pipeline) = 0;
  virtual void ApplyBindings(const Bindings& bindings) = 0;
  // `uniform` is an index into the applied pipeline's uniform list; `count` array elements.
  virtual void SetUniform(int uniform, UniformType type, const float* values, int count = 1) = 0;
  // Later draws touch only pixels inside `area`, or every pixel again for null. A pass begins
  // unclipped.
  virtual void ApplyScissor(const PixelRect* area) = 0;
  // Draws `count` indices (or vertices) from `first`.
  virtual void Draw(int first, int count) = 0;
  virtual void EndPass() = 0;

  // Reads the screen back, rows bottom up, RGBA; false when the device cannot.
  virtual bool ReadPixels(int width, int height, uint8_t* rgba) = 0;

  // The context was lost and has come back empty (a browser drops it under memory pressure):
  // every handle made before names nothing now and is forgotten without being deleted, and
  // the device sets up the fresh context. The owner makes its resources again.
  virtual void ContextRestored() = 0;

  const DeviceStats& Stats() const { return stats_; }
  void ResetStats() { stats_ = {}; }

 protected:
  DeviceStats stats_;
};

}  // namespace qt::render
