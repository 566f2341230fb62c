// The device that draws nothing: handles are handed out and counted, draws are counted, so
// that the renderer runs (and can be tested) without GL.
#pragma once

#include <vector>

#include "render/device.h"

namespace qt::render {

class NullDevice final : public Device {
 public:
  BufferHandle CreateBuffer(const BufferDesc& desc) override;
  void UpdateBuffer(BufferHandle buffer, const void* data, size_t size) override;
  void DestroyBuffer(BufferHandle buffer) override;
  TextureHandle CreateTexture(const TextureDesc& desc) override;
  void UpdateTexture(TextureHandle texture, const void* pixels) override;
  void DestroyTexture(TextureHandle texture) override;
  TargetHandle CreateTarget(const TargetDesc& desc) override;
  void DestroyTarget(TargetHandle target) override;
  PipelineHandle CreatePipeline(const PipelineDesc& desc) override;
  void DestroyPipeline(PipelineHandle pipeline) override;
  void BeginPass(const PassDesc& pass) override;
  void ApplyPipeline(PipelineHandle pipeline) override;
  void ApplyBindings(const Bindings& bindings) override;
  void SetUniform(int uniform, UniformType type, const float* values, int count) override;
  void Draw(int first, int count) override;
  void EndPass() override;
  bool ReadPixels(int width, int height, uint8_t* rgba) override;
  void ContextRestored() override;

  // Resources alive now, of each kind.
  int LiveBuffers() const { return buffers_; }
  int LiveTextures() const { return textures_; }
  int LivePipelines() const { return pipelines_; }

 private:
  uint32_t next_ = 1;
  int buffers_ = 0, textures_ = 0, targets_ = 0, pipelines_ = 0;
};

}  // namespace qt::render
