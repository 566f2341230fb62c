/*
 * Replays the appearance of newly earned picture pieces as a timed sequence. Start collects their
 * indices in fresh_, OnFrame blanks them once and launches the coroutine Run, and Run plays the
 * effects one after another before ShowRibbon pops in the ribbons of the worlds concerned.
 * Everything after Start reads fresh_, and the steps must keep this order: blanking has to come
 * before Run, or the pieces would be seen before their effects.
 */
#include "content/picture_reveal.h"

#include "engine/engine.h"
#include "engine/tween.h"
#include "engine/ui/image.h"
#include "game/progress/stage.h"
#include "game/select/home_image.h"

namespace qt {

void PictureReveal::Start() {
  for (size_t i = 0; i < pieces.size(); ++i) {
    const HomeImage* piece = pieces[i].Get();
    const Stage* stage = piece ? piece->stage.Get() : nullptr;
    // An empty slot or a piece without a stage is skipped. The index is kept because it also
    // yields the world: with ten pieces per world, index 23 belongs to world 2.
    if (stage && stage->Get_StageClear() && !stage->Get_ImageEffectOK())
      fresh_.push_back(static_cast<int>(i));
  }
  // Worlds completed before this visit show their ribbon at once.
  for (size_t w = 0; w < ribbons.size(); ++w) {
    bool revealsHere = false;
    for (int i : fresh_) revealsHere |= i / piecesPerWorld == static_cast<int>(w);
    ShowRibbon(static_cast<int>(w), false);
    // ShowRibbon has just switched on any complete world's ribbon, including one completed by
    // these fresh pieces, so that one is hidden again until Run reaches it.
    if (revealsHere)
      if (SceneObject* ribbon = ribbons[w].Get()) ribbon->SetActive(false);
  }
}

void PictureReveal::OnFrame() {
  if (started_) return;
  started_ = true;
  if (fresh_.empty()) return;
  for (int i : fresh_)
    if (HomeImage* piece = pieces[static_cast<size_t>(i)].Get())
      if (Image* image = piece->image.Get()) image->SetColor({0, 0, 0, 0});
  Object().GetEngine().Steps().Start(*this, Run());
}

Steps PictureReveal::Run() {
  co_await WaitSeconds(delay);
  Engine& engine = Object().GetEngine();
  for (int i : fresh_) {
    if (HomeImage* piece = pieces[static_cast<size_t>(i)].Get()) {
      // The piece also grows into its place, so that the eye finds it; from within its own
      // cell, since a silhouette larger than the cell reads as a dark square off the picture.
      Transform& t = piece->GetTransform();
      t.SetLocalScale({0.6f, 0.6f, 1});
      tween::Scale(t, {1, 1, 1}, 0.5f);
      engine.Steps().Start(*piece, piece->ImageEffect());
    }
    co_await WaitSeconds(stagger);
  }
  // Ribbons wait for the slowest effect; a reference that yields null does not hold them up.
  co_await WaitWhile([this] {
    for (int i : fresh_)
      if (const HomeImage* piece = pieces[static_cast<size_t>(i)].Get())
        if (piece->IsAnim()) return true;
    return false;
  });
  for (size_t w = 0; w < ribbons.size(); ++w) {
    bool revealed = false;
    for (int i : fresh_) revealed |= i / piecesPerWorld == static_cast<int>(w);
    if (revealed) ShowRibbon(static_cast<int>(w), true);
  }
}

bool PictureReveal::WorldComplete(int world) const {
  const size_t first = static_cast<size_t>(world * piecesPerWorld);
  // A world without its full set of slots counts as incomplete, which also keeps the loop inside
  // the vector: with 45 pieces, world 4 would need 50.
  if (first + static_cast<size_t>(piecesPerWorld) > pieces.size()) return false;
  for (size_t i = first; i < first + static_cast<size_t>(piecesPerWorld); ++i) {
    const HomeImage* piece = pieces[i].Get();
    const Stage* stage = piece ? piece->stage.Get() : nullptr;
    if (!stage || !stage->Get_StageClear()) return false;
  }
  return true;
}

void PictureReveal::ShowRibbon(int world, bool animate) {
  SceneObject* ribbon = ribbons[static_cast<size_t>(world)].Get();
  if (!ribbon) return;
  const bool complete = WorldComplete(world);
  ribbon->SetActive(complete);
  if (!complete || !animate) return;
  Transform& t = ribbon->GetTransform();
  t.SetLocalScale({0.2f, 0.2f, 1});
  tween::Scale(t, {1, 1, 1}, 0.45f).WithEase(Ease::OutOvershoot);
}

}  // namespace qt
