// A scene of engine objects for the presentation and overlay components: a music player whose
// effects are silent clips named "se0" ... "se11" (so that a test can hear which played), a
// camera tagged as the view, and whatever the test adds, stepped in 1/16 s frames.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/audio_source.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/frame_stepper.h"
#include "engine/log.h"
#include "game/flow/music.h"

namespace qt::testing_overlay {

inline AudioClipPtr Silent(const std::string& name, double seconds) {
  return AudioClip::FromFloat(name, 1, 1000,
                              std::vector<float>(static_cast<size_t>(seconds * 1000), 0.0f));
}

class OverlayScene : public ::testing::Test {
 protected:
  static constexpr float kFrame = 0.0625f;

  LogCapture log;
  Engine engine;
  FrameStepper stepper{engine, kFrame};

  void SetUp() override { Music::ResetForTests(); }
  void TearDown() override { Music::ResetForTests(); }

  // Builds the scene with `build` after the music player and the camera, and loads it; no frame
  // has run yet.
  void Load(const std::function<void(Engine&)>& build, Vec2 screen = {1080, 1920}) {
    engine.GetInput().SetScreenSize(screen);
    engine.RegisterScene("Stage1", [build](Engine& e) {
      SceneObject& player = e.CreateObject("MusicManager");
      auto& se = e.CreateObject("SE", &player.GetTransform()).AddComponent<AudioSource>();
      se.SetPlayOnCreate(false);
      Music& music = player.AddComponent<Music>();
      for (int i = 0; i < 12; ++i) music.audioClip.push_back(Silent("se" + std::to_string(i), 0.2));
      music.SE_AudioSource = &se;
      SceneObject& camera = e.CreateObject("Main Camera");
      camera.SetTag(kViewCameraTag);
      camera.AddComponent<Camera>();
      build(e);
    });
    engine.LoadSceneNow("Stage1");
  }

  // How many voices of effect `id` sound now.
  int Sounding(int id) {
    const std::string name = "se" + std::to_string(id);
    const auto& voices = engine.Audio().Voices();
    return static_cast<int>(std::count_if(voices.begin(), voices.end(), [&](const Voice& v) {
      return v.clip && v.clip->Name() == name;
    }));
  }
  int Lines(const std::string& line) const {
    const auto& d = log.Debug();
    return static_cast<int>(std::count(d.begin(), d.end(), line));
  }
};

}  // namespace qt::testing_overlay
