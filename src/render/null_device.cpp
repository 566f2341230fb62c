#include "render/null_device.h"

namespace qt::render {

BufferHandle NullDevice::CreateBuffer(const BufferDesc&) {
  ++buffers_;
  ++stats_.bufferUploads;
  return {next_++};
}
void NullDevice::UpdateBuffer(BufferHandle, const void*, size_t) { ++stats_.bufferUploads; }
void NullDevice::DestroyBuffer(BufferHandle buffer) {
  if (buffer) --buffers_;
}
TextureHandle NullDevice::CreateTexture(const TextureDesc&) {
  ++textures_;
  ++stats_.textureUploads;
  return {next_++};
}
void NullDevice::UpdateTexture(TextureHandle, const void*) { ++stats_.textureUploads; }
void NullDevice::DestroyTexture(TextureHandle texture) {
  if (texture) --textures_;
}
TargetHandle NullDevice::CreateTarget(const TargetDesc&) {
  ++targets_;
  return {next_++};
}
void NullDevice::DestroyTarget(TargetHandle target) {
  if (target) --targets_;
}
PipelineHandle NullDevice::CreatePipeline(const PipelineDesc&) {
  ++pipelines_;
  return {next_++};
}
void NullDevice::DestroyPipeline(PipelineHandle pipeline) {
  if (pipeline) --pipelines_;
}
void NullDevice::BeginPass(const PassDesc&) { ++stats_.passes; }
void NullDevice::ApplyPipeline(PipelineHandle) {}
void NullDevice::ApplyBindings(const Bindings&) {}
void NullDevice::SetUniform(int, UniformType, const float*, int) {}
void NullDevice::Draw(int, int count) {
  ++stats_.draws;
  stats_.elements += count;
}
void NullDevice::EndPass() {}
bool NullDevice::ReadPixels(int, int, uint8_t*) { return false; }
void NullDevice::ContextRestored() { buffers_ = textures_ = targets_ = pipelines_ = 0; }

}  // namespace qt::render
