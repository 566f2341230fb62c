#include "render/renderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/camera.h"
#include "engine/camera_gradient.h"
#include "engine/engine.h"
#include "engine/font.h"
#include "engine/mesh_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "render/null_device.h"

namespace qt::render {
namespace {

TEST(Renderer, DrawsOnTheNullDeviceAndReusesItsTextures) {
  NullDevice device;
  Renderer renderer(device);
  ASSERT_TRUE(renderer.Ready());
  Engine engine;
  auto texture = std::make_shared<Texture>();
  texture->width = texture->height = 2;
  texture->rgba.assign(16, 200);
  engine.RegisterScene("S", [&](Engine& e) {
    SceneObject& cam = e.CreateObject("Main Camera");
    cam.SetTag(kViewCameraTag);
    cam.AddComponent<Camera>();
    cam.AddComponent<CameraGradient>();
    for (int i = 0; i < 3; ++i) {
      SceneObject& cube = e.CreateObject("Cube");
      cube.GetTransform().SetPosition({static_cast<float>(i), 0, 5});
      auto material = std::make_shared<Material>("M", Color{1, 1, 1, 1});
      material->SetMainTexture(texture);
      cube.AddComponent<MeshRenderer>(MeshKind::BevelCube, material);
    }
  });
  engine.LoadSceneNow("S");
  int texturesBefore = device.LiveTextures();

  renderer.Render(engine, {});
  // A shadow pass and the screen pass; three shadow draws, the sky and three lit draws.
  EXPECT_EQ(device.Stats().passes, 2);
  EXPECT_EQ(device.Stats().draws, 3 + 1 + 3);
  EXPECT_EQ(device.LiveTextures(), texturesBefore + 2) << "the shadow map and the shared texture";

  renderer.Render(engine, {});
  EXPECT_EQ(device.Stats().textureUploads, 0) << "an unchanged texture is not sent again";
  texture->version++;
  renderer.Render(engine, {});
  EXPECT_EQ(device.Stats().textureUploads, 1);
  EXPECT_EQ(device.LiveTextures(), texturesBefore + 2);
}

// A lost context takes every GPU object with it: the renderer makes them all again (the
// pipelines, meshes and buffers at once, the textures and the font atlas as they are drawn)
// and the frame after draws what the frame before did.
TEST(Renderer, AfterALostContextEveryResourceIsMadeAgainAndTheSceneDrawsAsBefore) {
  NullDevice device;
  Renderer renderer(device);
  Engine engine;
  engine.GetInput().SetScreenSize({400, 800});
  auto texture = std::make_shared<Texture>();
  texture->width = texture->height = 2;
  texture->rgba.assign(16, 200);
  engine.RegisterScene("S", [&](Engine& e) {
    SceneObject& cam = e.CreateObject("Main Camera");
    cam.SetTag(kViewCameraTag);
    cam.AddComponent<Camera>();
    cam.AddComponent<CameraGradient>();
    SceneObject& cube = e.CreateObject("Cube");
    cube.GetTransform().SetPosition({0, 0, 5});
    auto material = std::make_shared<Material>("M", Color{1, 1, 1, 1});
    material->SetMainTexture(texture);
    cube.AddComponent<MeshRenderer>(MeshKind::BevelCube, material);
    SceneObject& canvas = e.CreateObject("Canvas");
    canvas.AddComponent<UiRect>();
    canvas.AddComponent<Canvas>();
    SceneObject& label = e.CreateObject("Label", &canvas.GetTransform());
    label.AddComponent<UiRect>().sizeOffset = {300, 100};
    label.AddComponent<Text>().text = "MOVES 3";
  });
  engine.LoadSceneNow("S");
  renderer.Render(engine, {});
  const DeviceStats first = device.Stats();
  const int buffers = device.LiveBuffers(), textures = device.LiveTextures(),
            pipelines = device.LivePipelines();
  ASSERT_EQ(first.textureUploads, 3) << "the shadow map, the cube's texture and the font atlas";
  renderer.Render(engine, {});
  ASSERT_EQ(device.Stats().textureUploads, 0);

  renderer.ContextRestored();
  ASSERT_TRUE(renderer.Ready());
  EXPECT_EQ(device.LiveBuffers(), buffers);
  EXPECT_EQ(device.LivePipelines(), pipelines);
  renderer.Render(engine, {});
  EXPECT_EQ(device.LiveTextures(), textures);
  EXPECT_EQ(device.Stats().textureUploads, first.textureUploads) << "every texture sent again";
  EXPECT_EQ(device.Stats().draws, first.draws);
  EXPECT_EQ(device.Stats().passes, first.passes);
  EXPECT_EQ(device.Stats().elements, first.elements);
  EXPECT_GT(first.draws, 2) << "the shadow, the sky, the cube and the text";
}

// The font atlas is sent whole once; a glyph drawn into it later sends only its rows, and after
// a lost context the whole atlas goes again, with every glyph drawn so far.
TEST(Renderer, ANewGlyphSendsOnlyItsRowsOfTheFontAtlas) {
  const Font& font = Font::Default();
  const Texture& atlas = *font.Atlas();
  ASSERT_EQ(atlas.channels, 1);
  // A character no other test draws, so that its field is not in the atlas yet.
  const uint32_t fresh = 0xfe;  // thorn
  const char* const freshUtf8 = "\xc3\xbe";
  NullDevice device;
  Renderer renderer(device);
  Engine engine;
  engine.GetInput().SetScreenSize({400, 800});
  Text* text = nullptr;
  engine.RegisterScene("S", [&](Engine& e) {
    SceneObject& canvas = e.CreateObject("Canvas");
    canvas.AddComponent<UiRect>();
    canvas.AddComponent<Canvas>();
    SceneObject& label = e.CreateObject("Label", &canvas.GetTransform());
    label.AddComponent<UiRect>().sizeOffset = {300, 100};
    text = &label.AddComponent<Text>();
    text->text = "MOVES";
  });
  engine.LoadSceneNow("S");
  renderer.Render(engine, {});
  const int64_t wholeAtlas = int64_t{atlas.width} * atlas.height;
  EXPECT_EQ(device.Stats().textureBytes, wholeAtlas);

  text->text = std::string("MOVES ") + freshUtf8;
  renderer.Render(engine, {});
  EXPECT_EQ(device.Stats().textureUploads, 1);
  const Glyph* g = font.Find(fresh);  // drawn by the frame already: its place, no new field
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->codepoint, fresh);
  EXPECT_EQ(device.LastTextureUpload().firstRow, static_cast<int>(g->atlas.y));
  EXPECT_EQ(device.LastTextureUpload().rowCount, static_cast<int>(g->atlas.height));
  EXPECT_EQ(device.Stats().textureBytes, int64_t{atlas.width} * static_cast<int>(g->atlas.height));
  renderer.Render(engine, {});
  EXPECT_EQ(device.Stats().textureUploads, 0) << "nothing new, nothing sent";

  renderer.ContextRestored();
  renderer.Render(engine, {});
  EXPECT_EQ(device.Stats().textureBytes, wholeAtlas);
  EXPECT_EQ(device.LastTextureUpload().firstRow, 0);
  EXPECT_EQ(device.LastTextureUpload().rowCount, atlas.height);
}

// The world's pipelines wait until the frame after the first, so that a first screen of sky and
// UI is not kept waiting behind their build; a first frame that draws the world makes them
// before it draws, and draws the world in full.
TEST(Renderer, TheWorldsPipelinesComeAfterTheFirstFrameUnlessItDrawsTheWorld) {
  const struct {
    const char* what;
    bool cube;
    int firstFramePipelines;
    int firstFrameDraws;  // the sky, the text; with the cube its shadow and itself
  } cases[] = {{"sky and UI alone", false, 2, 2}, {"a cube in the world", true, 10, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NullDevice device;
    Renderer renderer(device);
    EXPECT_EQ(device.LivePipelines(), 2) << "the sky's and the UI's";
    Engine engine;
    engine.GetInput().SetScreenSize({400, 800});
    engine.RegisterScene("S", [&](Engine& e) {
      SceneObject& cam = e.CreateObject("Main Camera");
      cam.SetTag(kViewCameraTag);
      cam.AddComponent<Camera>();
      cam.AddComponent<CameraGradient>();
      if (c.cube) {
        SceneObject& cube = e.CreateObject("Cube");
        cube.GetTransform().SetPosition({0, 0, 5});
        cube.AddComponent<MeshRenderer>(MeshKind::BevelCube, std::make_shared<Material>("M"));
      }
      SceneObject& canvas = e.CreateObject("Canvas");
      canvas.AddComponent<UiRect>();
      canvas.AddComponent<Canvas>();
      SceneObject& label = e.CreateObject("Label", &canvas.GetTransform());
      label.AddComponent<UiRect>().sizeOffset = {300, 100};
      label.AddComponent<Text>().text = "START";
    });
    engine.LoadSceneNow("S");
    renderer.Render(engine, {});
    EXPECT_EQ(device.LivePipelines(), c.firstFramePipelines);
    EXPECT_EQ(device.Stats().draws, c.firstFrameDraws);
    renderer.Render(engine, {});
    EXPECT_EQ(device.LivePipelines(), 10) << "every pipeline from the second frame on";
    EXPECT_EQ(device.Stats().draws, c.firstFrameDraws);
    EXPECT_TRUE(renderer.Ready());
  }
}

TEST(Renderer, WithoutACameraOnlyTheUiIsDrawn) {
  NullDevice device;
  Renderer renderer(device);
  Engine engine;
  engine.RegisterScene("S", [](Engine& e) {
    e.CreateObject("Cube").AddComponent<MeshRenderer>(MeshKind::Cube,
                                                      std::make_shared<Material>("M"));
  });
  engine.LoadSceneNow("S");
  renderer.Render(engine, {});
  EXPECT_EQ(device.Stats().passes, 1);
  EXPECT_EQ(device.Stats().draws, 0);
  EXPECT_TRUE(renderer.LastDrawList().opaque.empty());
}

}  // namespace
}  // namespace qt::render
