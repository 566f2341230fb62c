// Scene data of the stage select screen that starts the completion pictures' reveal: the
// piece of every stage cleared since the picture was last shown fades in once the screen has
// faded up, and a world whose ten pieces are all there gets its "complete" ribbon.
//
// How it fits the start steps: this component sits on the progress store's object, above
// every piece, so its Start runs before theirs. It notes the stages whose record is cleared
// with its picture flag still clear; the pieces' own Starts then show those pieces and set the
// flag. In its first Update (the same frame, after every Start, before anything is drawn) it
// hides the noted pieces again and starts their reveal after the fade-in.
#pragma once

#include <vector>

#include "engine/handle.h"
#include "engine/object.h"
#include "engine/steps.h"

namespace qt {

class HomeImage;

class PictureReveal : public ComponentOf<PictureReveal> {
 public:
  std::vector<Ref<HomeImage>> pieces;  // the stage-clear pieces, stage 1 first
  std::vector<ObjectRef> ribbons;      // per world: shown once its pieces are all there
  int piecesPerWorld = 10;
  float delay = 0.7f;    // seconds before the first piece: the fade-in and a breath
  float stagger = 0.3f;  // seconds between pieces

 protected:
  void Start() override;
  void OnFrame() override;

 private:
  Steps Run();
  bool WorldComplete(int world) const;
  void ShowRibbon(int world, bool animate);

  std::vector<int> fresh_;
  bool started_ = false;
};

}  // namespace qt
