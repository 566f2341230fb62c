/*
 * Lets renderers share a material until one needs its own, with ownsMaterial_ deciding whether
 * OwnMaterial still has to copy.
 */
#include "engine/mesh_renderer.h"

namespace qt {

// ownsMaterial_ is left false, so the copy's first OwnMaterial clones.
MeshRenderer::MeshRenderer(const MeshRenderer& other)
    : ComponentOf<MeshRenderer>(other),
      mesh_(other.mesh_),
      commonMaterial_(other.commonMaterial_),
      castShadows_(other.castShadows_),
      receiveShadows_(other.receiveShadows_) {}

void MeshRenderer::SetCommonMaterial(MaterialPtr material) {
  commonMaterial_ = std::move(material);
  ownsMaterial_ = false;
}

const MaterialPtr& MeshRenderer::OwnMaterial() {
  if (commonMaterial_ && !ownsMaterial_) {
    commonMaterial_ = std::make_shared<Material>(*commonMaterial_);
    ownsMaterial_ = true;
  }
  return commonMaterial_;
}

// Adopts the material without copying it; null clears ownership.
void MeshRenderer::SetOwnMaterial(MaterialPtr material) {
  commonMaterial_ = std::move(material);
  ownsMaterial_ = commonMaterial_ != nullptr;
}

}  // namespace qt
