/*
 * Walks the loaded scenes once per call and turns each live renderer component into a plain draw
 * item for one camera. Opaque meshes go straight into their own list; faded meshes, sprites and
 * particle effects go into per-kind lists, with one shared list of kind-and-index entries that is
 * sorted for blending. Items keep raw pointers to textures and emitters, so a list must be used
 * before the scene objects behind it change or go away.
 */
#include "render/draw_list.h"

#include <algorithm>
#include <functional>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/particles.h"
#include "engine/sprite_renderer.h"

namespace qt::render {

// The starting box is inverted (lo 1e30, hi -1e30), so the first point sets both corners: adding
// (1, 2, 3) gives lo = hi = (1, 2, 3).
void Bounds::Add(Vec3 p) {
  lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
  hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
}

void DrawList::Clear() {
  opaque.clear();
  meshes.clear();
  sprites.clear();
  particles.clear();
  seeThrough.clear();
  casters = {};
}

Camera* FindMainCamera(const Engine& engine) {
  Camera* found = nullptr;
  auto visit = [&found](SceneObject& o) {
    if (o.IsDestroying() || !o.ActiveInTree() || o.Tag() != kViewCameraTag) return true;
    if (auto* c = o.FindOwn<Camera>(); c && c->Enabled()) found = c;
    // Returning false once a camera is found ends the walk; a further visit could overwrite
    // `found` with a later match.
    return found == nullptr;
  };
  engine.VisitLoaded(std::ref(visit));
  return found;
}

void SortSeeThrough(std::vector<SeeThroughItem>& items) {
  // std::sort with the gathering order as the last key: a stable sort would allocate.
  std::sort(items.begin(), items.end(), [](const SeeThroughItem& a, const SeeThroughItem& b) {
    // Order outranks depth: a sprite of order 1 at depth 9 draws after one of order 0 at depth 5,
    // though it is farther away.
    if (a.order != b.order) return a.order < b.order;
    if (a.depth != b.depth) return a.depth > b.depth;
    return a.sequence < b.sequence;
  });
}

void CollectDrawList(const Engine& engine, const Camera& camera, DrawList& out) {
  out.Clear();
  const Transform& eye = camera.GetTransform();
  Vec3 eyePosition = eye.Position();
  Vec3 forward = eye.Forward();
  // Signed distance along the view axis, ignoring sideways offset: from (0, 0, -10) looking along
  // +z, (3, 0, 5) has depth 15. Points behind the eye come out negative and are still gathered, as
  // nothing is culled here.
  auto depthOf = [&](Vec3 p) { return Dot(p - eyePosition, forward); };

  auto visit = [&](SceneObject& o) {
    if (o.IsDestroying() || !o.ActiveInTree()) return true;
    for (const auto& c : o.Components()) {
      Component* component = c.get();
      if (!component->Enabled()) continue;
      if (auto* mesh = dynamic_cast<MeshRenderer*>(component)) {
        const MaterialPtr& material = mesh->CommonMaterial();
        MeshItem item;
        item.mesh = mesh->Mesh();
        item.model = o.GetTransform().LocalToWorld();
        if (material) {
          item.color = material->GetColor();
          if (material->MainTexture()) item.texture = &material->MainTexture();
          item.textureOffset = material->MainTextureOffset();
        }
        item.castShadows = mesh->CastShadows();
        item.receiveShadows = mesh->ReceiveShadows();
        Vec3 centre{item.model.At(0, 3), item.model.At(1, 3), item.model.At(2, 3)};
        if (item.color.a <= 0.0f) continue;  // fully faded: nothing to draw
        if (item.color.a < 1.0f) {
          // The index is the list's size before the push, so the entry must be added ahead of its
          // item.
          out.seeThrough.push_back(
              {SeeThroughKind::Mesh, static_cast<int>(out.meshes.size()), 0, depthOf(centre)});
          out.meshes.push_back(item);
        } else {
          if (item.castShadows) out.casters.Add(centre);
          out.opaque.push_back(item);
        }
      } else if (auto* sprite = dynamic_cast<SpriteRenderer*>(component)) {
        const SpritePtr& s = sprite->GetSprite();
        if (sprite->GetColor().a <= 0.0f) continue;
        SpriteItem item;
        item.color = sprite->GetColor();
        Vec2 size{1, 1};
        Vec2 pivot{0.5f, 0.5f};
        item.uv = {0, 0, 1, 1};
        if (s) {
          size = sprite->Size();
          pivot = s->pivot;
          if (s->texture && s->texture->width > 0 && s->texture->height > 0) {
            item.texture = &s->texture;
            float w = static_cast<float>(s->texture->width);
            float h = static_cast<float>(s->texture->height);
            // A zero-width pixel rectangle means the whole texture. On a 64x64 texture, {16, 0,
            // 16, 32} becomes uv {0.25, 0, 0.25, 0.5}; FlipX then makes x 0.5 and width -0.25, the
            // same span read backwards.
            Rect px = s->pixels.width > 0 ? s->pixels : Rect{0, 0, w, h};
            item.uv = {px.x / w, px.y / h, px.width / w, px.height / h};
          }
        }
        if (sprite->FlipX()) {
          item.uv.x += item.uv.width;
          item.uv.width = -item.uv.width;
        }
        if (sprite->FlipY()) {
          item.uv.y += item.uv.height;
          item.uv.height = -item.uv.height;
        }
        // The unit quad scaled to the sprite's size, moved so that its pivot sits at the origin.
        Mat4 local = Mat4::TRS({(0.5f - pivot.x) * size.x, (0.5f - pivot.y) * size.y, 0},
                               Quat::Identity(), {size.x, size.y, 1});
        item.model = o.GetTransform().LocalToWorld() * local;
        // The quad's middle rather than the object's pivot, so depth follows what is seen. With
        // size 2x1 and pivot (0, 0.5), it lies 1 unit along the object's x axis.
        Vec3 centre{item.model.At(0, 3), item.model.At(1, 3), item.model.At(2, 3)};
        out.seeThrough.push_back({SeeThroughKind::Sprite, static_cast<int>(out.sprites.size()),
                                  sprite->DrawOrder(), depthOf(centre)});
        out.sprites.push_back(item);
      } else if (auto* particles = dynamic_cast<ParticleEmitter*>(component)) {
        if (particles->Particles().empty()) continue;
        // The whole effect sorts as one item, by its object's position.
        out.seeThrough.push_back({SeeThroughKind::Particles, static_cast<int>(out.particles.size()),
                                  0, depthOf(o.GetTransform().Position())});
        out.particles.push_back(particles);
      }
    }
    return true;
  };
  // By reference, so that the std::function holds a pointer and never allocates.
  engine.VisitLoaded(std::ref(visit));
  // Numbered before sorting, while the entries still stand in the order they were gathered.
  for (size_t i = 0; i < out.seeThrough.size(); ++i)
    out.seeThrough[i].sequence = static_cast<int>(i);
  SortSeeThrough(out.seeThrough);
}

}  // namespace qt::render
