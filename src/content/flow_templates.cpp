/*
 * Assembles the objects that carry music, screen transitions and the back key between scenes. Two
 * functions return templates, and the creator object takes both as its prefabs, so they have to be
 * made before it is added to a scene. The back key is separate and needs only a scene name.
 */
#include "content/flow_templates.h"

#include "content/ui_kit.h"
#include "engine/audio_source.h"
#include "engine/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"
#include "game/flow/back_key.h"
#include "game/flow/fade_and_music_creator.h"
#include "game/flow/music.h"
#include "game/flow/scene_change_template.h"
#include "game/flow/transition_screen.h"

namespace qt {

ObjectRef MakeMusicTemplate(Engine& engine, const GameSounds& sounds) {
  SceneObject& o = engine.CreateTemplate("MusicManager");
  AudioSource& bgm = o.AddComponent<AudioSource>();
  // Neither source starts by itself; the Music component holds both and is given the clips below.
  bgm.SetPlayOnCreate(false);
  AudioSource& se = o.AddComponent<AudioSource>();
  se.SetPlayOnCreate(false);
  Music& music = o.AddComponent<Music>();
  music.bgmLoopAudioClip = sounds.music;
  music.audioClip = sounds.effects;
  music.BGM_AudioSource = &bgm;
  music.SE_AudioSource = &se;
  return &o;
}

ObjectRef MakeTransitionTemplate(Engine& engine) {
  SceneObject& canvas = engine.CreateTemplate("FadeCanvas");
  canvas.AddComponent<UiRect>();
  // Above every other canvas of the game.
  SceneObject& overlay = engine.CreateObject("Overlay", &canvas.GetTransform());
  MakeFill(overlay);
  Image& image = overlay.AddComponent<Image>();
  image.SetColor({0, 0, 0, 0});
  // Alpha 0 alone would not be enough: a clear image can still take taps, as the clear screen's
  // guard does.
  image.SetEnabled(false);
  // Compare 100 for the clear screen and 150 for the ending.
  canvas.AddComponent<Canvas>().sortOrder = 1000;
  canvas.AddComponent<TransitionScreen>().image = &image;
  return &canvas;
}

void AddFadeAndMusicCreator(Engine& engine, ObjectRef music, ObjectRef transition) {
  SceneObject& o = engine.CreateObject("FadeAndMusicCreator");
  auto& creator = o.AddComponent<FadeAndMusicCreator>();
  creator.musicPrefab = music;
  creator.transitionscreenprefab = transition;
}

void AddBackKey(Engine& engine, const std::string& sceneName) {
  SceneObject& o = engine.CreateObject("BackKey");
  o.AddComponent<SceneChangeTemplate>();
  o.AddComponent<BackKey>().JumpSceneName = sceneName;
}

}  // namespace qt
