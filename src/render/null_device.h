// The device that draws nothing: handles are handed out from the same kind of tables as the GL
// device's and counted, draws are counted, so that the renderer runs (and can be tested)
// without GL.
#pragma once

#include "engine/handle_pool.h"
#include "render/device.h"

namespace qt::render {

class NullDevice final : public Device {
 public:
  BufferHandle CreateBuffer(const BufferDesc& desc) override;
  void UpdateBuffer(BufferHandle buffer, const void* data, size_t size) override;
  void DestroyBuffer(BufferHandle buffer) override;
  TextureHandle CreateTexture(const TextureDesc& desc) override;
  void UpdateTexture(TextureHandle texture, const void* pixels) override;
  void UpdateTextureRows(TextureHandle texture, int firstRow, int rowCount,
                         const void* pixels) override;
  void DestroyTexture(TextureHandle texture) override;
  TargetHandle CreateTarget(const TargetDesc& desc) override;
  void DestroyTarget(TargetHandle target) override;
  PipelineHandle CreatePipeline(const PipelineDesc& desc) override;
  void DestroyPipeline(PipelineHandle pipeline) override;
  void BeginPass(const PassDesc& pass) override;
  void ApplyPipeline(PipelineHandle pipeline) override;
  void ApplyBindings(const Bindings& bindings) override;
  void SetUniform(int uniform, UniformType type, const float* values, int count) override;
  void ApplyScissor(const PixelRect* area) override;
  void Draw(int first, int count) override;
  void EndPass() override;
  bool ReadPixels(int width, int height, uint8_t* rgba) override;
  void ContextRestored() override;

  // Resources alive now, of each kind.
  int LiveBuffers() const { return buffers_.Live(); }
  int LiveTextures() const { return textures_.Live(); }
  int LiveTargets() const { return targets_.Live(); }
  int LivePipelines() const { return pipelines_.Live(); }

  // The last upload into a texture: its rows, all of them for a whole texture.
  struct TextureUpload {
    TextureHandle texture;
    int firstRow = 0, rowCount = 0;
  };
  const TextureUpload& LastTextureUpload() const { return lastUpload_; }

 private:
  struct Nothing {};  // a null resource has no contents, only its slot
  struct NullTexture {
    int width = 0, height = 0, pixelBytes = 0;
  };
  void CountUpload(TextureHandle texture, int firstRow, int rowCount);

  HandlePool<Nothing> buffers_, targets_, pipelines_;
  HandlePool<NullTexture> textures_;
  TextureUpload lastUpload_;
};

}  // namespace qt::render
