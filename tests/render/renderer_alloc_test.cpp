// Counts heap allocations around Renderer::Render: once a scene has been drawn, drawing it
// again must not allocate (the per-frame path reuses its lists and buffers), the UI's canvases
// in their sort order included.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "engine/camera.h"
#include "engine/camera_gradient.h"
#include "engine/engine.h"
#include "engine/mesh_renderer.h"
#include "engine/particles.h"
#include "engine/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"
#include "render/null_device.h"
#include "render/renderer.h"

namespace {
// The tests compare this count before and after a stretch of code, so what the setup allocates
// does not matter. It is atomic because the operators below serve every thread of the program.
std::atomic<long> gAllocations{0};
}

// Replaces the global operator for the whole program this file is linked into. A size of 0 asks
// for one byte, since malloc(0) may return null and that would be taken for a failure.
void* operator new(std::size_t size) {
  ++gAllocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// The array forms forward to the single ones, so each request is counted once.
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  ++gAllocations;
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
// Memory from the operators above comes from malloc, so every matching delete has to hand it to
// free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace qt::render {
namespace {

TEST(RendererFrame, ASteadySceneDrawsWithoutAllocating) {
  NullDevice device;
  Renderer renderer(device);
  Engine engine;
  engine.RegisterScene("S", [](Engine& e) {
    SceneObject& cam = e.CreateObject("Main Camera");
    cam.SetTag(kViewCameraTag);
    cam.AddComponent<Camera>();
    cam.AddComponent<CameraGradient>().SetColors({{0, 0, 1, 1}, {1, 1, 1, 1}});
    auto solid = std::make_shared<Material>("Solid");
    auto glass = std::make_shared<Material>("Glass", Color{1, 1, 1, 0.5f});
    for (int i = 0; i < 20; ++i) {
      SceneObject& cube = e.CreateObject("Cube");
      cube.GetTransform().SetPosition(
          {static_cast<float>(i % 5), 0, static_cast<float>(5 + i / 5)});
      // Every fourth cube is glass: 5 see-through and 15 solid, so both paths are measured.
      cube.AddComponent<MeshRenderer>(MeshKind::BevelCube, i % 4 == 0 ? glass : solid);
    }
    e.CreateObject("Mark").AddComponent<SpriteRenderer>(std::make_shared<Sprite>());
    ParticleEmitter::Settings burst;
    burst.burstCount = 30;
    // Long enough that the sparks outlive the single 1/60 s step below.
    burst.lifetime = 100;
    e.CreateObject("Sparks").AddComponent<ParticleEmitter>(burst).Play();
  });
  engine.LoadSceneNow("S");
  engine.Frame(1.0f / 60);
  FrameDesc frame;
  // The warm-up frames create the GPU resources and let the reused lists grow to the size this
  // scene needs. The engine is not stepped again, so later frames draw the same things.
  renderer.Render(engine, frame);
  renderer.Render(engine, frame);
  // An empty scene would pass the allocation check without testing anything.
  ASSERT_GT(renderer.LastDrawList().opaque.size(), 0u);

  long before = gAllocations.load();
  for (int i = 0; i < 10; ++i) renderer.Render(engine, frame);
  EXPECT_EQ(gAllocations.load() - before, 0);
}

// Three canvases out of hierarchy order, two of them tied, each with images.
TEST(RendererFrame, SortedCanvasesDrawWithoutAllocating) {
  NullDevice device;
  Renderer renderer(device);
  Engine engine;
  engine.RegisterScene("S", [](Engine& e) {
    // Sorted by order, the second canvas comes first and the two with order 2 tie. A sort that
    // takes a temporary buffer, as std::stable_sort may, would show up in the count.
    for (int order : {2, 0, 2}) {
      SceneObject& canvas = e.CreateObject("Canvas");
      canvas.AddComponent<UiRect>();
      canvas.AddComponent<Canvas>().sortOrder = order;
      for (int i = 0; i < 3; ++i) {
        SceneObject& o = e.CreateObject("Image", &canvas.GetTransform());
        o.AddComponent<UiRect>().sizeOffset = {40, 40};
        o.AddComponent<Image>();
      }
    }
  });
  engine.LoadSceneNow("S");
  engine.GetInput().SetScreenSize({400, 800});
  engine.Frame(1.0f / 60);
  FrameDesc frame;
  renderer.Render(engine, frame);
  renderer.Render(engine, frame);
  // There is no camera here, so these draws can only come from the canvases.
  ASSERT_GT(device.Stats().draws, 0);

  long before = gAllocations.load();
  for (int i = 0; i < 10; ++i) renderer.Render(engine, frame);
  EXPECT_EQ(gAllocations.load() - before, 0);
}

}  // namespace
}  // namespace qt::render
