#include "engine/mesh_renderer.h"

namespace qt {

MeshRenderer::MeshRenderer(const MeshRenderer& other)
    : ComponentOf<MeshRenderer>(other),
      mesh_(other.mesh_),
      sharedMaterial_(other.sharedMaterial_),
      castShadows_(other.castShadows_),
      receiveShadows_(other.receiveShadows_) {}

void MeshRenderer::SetSharedMaterial(MaterialPtr material) {
  sharedMaterial_ = std::move(material);
  ownsMaterial_ = false;
}

const MaterialPtr& MeshRenderer::GetMaterial() {
  if (sharedMaterial_ && !ownsMaterial_) {
    sharedMaterial_ = std::make_shared<Material>(*sharedMaterial_);
    ownsMaterial_ = true;
  }
  return sharedMaterial_;
}

void MeshRenderer::SetMaterial(MaterialPtr material) {
  sharedMaterial_ = std::move(material);
  ownsMaterial_ = sharedMaterial_ != nullptr;
}

}  // namespace qt
