// Draws one of the built-in meshes with a material.
#pragma once

#include <utility>

#include "engine/assets.h"
#include "engine/object.h"

namespace qt {

// The meshes the renderer can build by itself, each centred on the origin and one unit across
// (a quad lies in the x-y plane, facing -z; a plane lies in x-z, facing +y).
enum class MeshKind { Cube, BevelCube, Quad, Plane, Sphere, Cylinder, Cone, Capsule };

class MeshRenderer final : public ComponentOf<MeshRenderer> {
 public:
  MeshRenderer() = default;
  explicit MeshRenderer(MeshKind mesh, MaterialPtr material = nullptr)
      : mesh_(mesh), commonMaterial_(std::move(material)) {}
  // A copy shares the original's material until it asks for its own.
  MeshRenderer(const MeshRenderer& other);

  MeshKind Mesh() const { return mesh_; }
  void SetMesh(MeshKind mesh) { mesh_ = mesh; }

  // The material as set, possibly shared with other renderers: changing it changes them all.
  const MaterialPtr& CommonMaterial() const { return commonMaterial_; }
  void SetCommonMaterial(MaterialPtr material);
  // This renderer's own material: the first call replaces a shared material by a private copy,
  // so that changing its colour affects this renderer only. Null when no material is set.
  const MaterialPtr& OwnMaterial();
  void SetOwnMaterial(MaterialPtr material);

  bool CastShadows() const { return castShadows_; }
  void SetCastShadows(bool cast) { castShadows_ = cast; }
  bool ReceiveShadows() const { return receiveShadows_; }
  void SetReceiveShadows(bool receive) { receiveShadows_ = receive; }

 private:
  MeshKind mesh_ = MeshKind::Cube;
  MaterialPtr commonMaterial_;
  bool ownsMaterial_ = false;
  bool castShadows_ = true;
  bool receiveShadows_ = true;
};

}  // namespace qt
