/*
 * Keeps books instead of drawing: creating a resource takes a slot in a handle pool, destroying
 * one releases it, and uploads, passes and draws add to `stats_`. Whole and partial texture
 * uploads both go through CountUpload, which looks up the size stored at creation. Pipelines,
 * bindings, uniforms and scissors leave no trace, and the data pointers are not read, except that
 * CreateTexture tests whether pixels were given.
 */
#include "render/null_device.h"

namespace qt::render {

BufferHandle NullDevice::CreateBuffer(const BufferDesc&) {
  ++stats_.bufferUploads;
  return {buffers_.Take()};
}
void NullDevice::UpdateBuffer(BufferHandle buffer, const void*, size_t) {
  if (buffers_.IsLive(buffer.id)) ++stats_.bufferUploads;
}
void NullDevice::DestroyBuffer(BufferHandle buffer) { buffers_.Release(buffer.id); }
namespace {
// Formats other than Rgba8 and R8 count 0 bytes, so an upload to one adds to the number of uploads
// but not to the bytes.
int PixelBytes(PixelFormat format) {
  return format == PixelFormat::Rgba8 ? 4 : format == PixelFormat::R8 ? 1 : 0;
}
}  // namespace

// A dead handle or a range outside the texture changes nothing, not even `lastUpload_`. Otherwise
// the bytes are width x rows x pixel size: 3 rows of an R8 texture 512 wide add 1536.
void NullDevice::CountUpload(TextureHandle texture, int firstRow, int rowCount) {
  const NullTexture* t = textures_.Get(texture.id);
  if (!t || firstRow < 0 || rowCount < 0 || firstRow + rowCount > t->height) return;
  ++stats_.textureUploads;
  stats_.textureBytes += int64_t{t->width} * rowCount * t->pixelBytes;
  lastUpload_ = {texture, firstRow, rowCount};
}
TextureHandle NullDevice::CreateTexture(const TextureDesc& desc) {
  TextureHandle texture{textures_.Add({desc.width, desc.height, PixelBytes(desc.format)})};
  if (desc.pixels) {
    CountUpload(texture, 0, desc.height);
  } else {
    // Without pixels the creation still counts as an upload, but adds no bytes and leaves
    // `lastUpload_` alone.
    ++stats_.textureUploads;
  }
  return texture;
}
void NullDevice::UpdateTexture(TextureHandle texture, const void*) {
  if (const NullTexture* t = textures_.Get(texture.id)) CountUpload(texture, 0, t->height);
}
void NullDevice::UpdateTextureRows(TextureHandle texture, int firstRow, int rowCount, const void*) {
  CountUpload(texture, firstRow, rowCount);
}
void NullDevice::DestroyTexture(TextureHandle texture) { textures_.Release(texture.id); }
TargetHandle NullDevice::CreateTarget(const TargetDesc&) { return {targets_.Take()}; }
void NullDevice::DestroyTarget(TargetHandle target) { targets_.Release(target.id); }
PipelineHandle NullDevice::CreatePipeline(const PipelineDesc&) { return {pipelines_.Take()}; }
void NullDevice::DestroyPipeline(PipelineHandle pipeline) { pipelines_.Release(pipeline.id); }
void NullDevice::BeginPass(const PassDesc&) { ++stats_.passes; }
void NullDevice::ApplyPipeline(PipelineHandle) {}
void NullDevice::ApplyBindings(const Bindings&) {}
void NullDevice::SetUniform(int, UniformType, const float*, int) {}
void NullDevice::ApplyScissor(const PixelRect*) {}
void NullDevice::Draw(int, int count) {
  ++stats_.draws;
  stats_.elements += count;
}
void NullDevice::EndPass() {}
bool NullDevice::ReadPixels(int, int, uint8_t*) { return false; }
void NullDevice::ContextRestored() {
  // The tables start again; their new generations keep the old handles from the new resources.
  buffers_ = {};
  textures_ = {};
  targets_ = {};
  pipelines_ = {};
}

}  // namespace qt::render
