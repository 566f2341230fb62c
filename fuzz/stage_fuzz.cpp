// A stage file as the tools and the game read it: parsed, its swipes replayed on the rules
// model, and a solve capped at a few thousand states.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "puzzle/model.h"
#include "puzzle/solver.h"
#include "puzzle/stage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qt::puzzle;
  if (size > kMaxStageFileBytes) return 0;  // the readers refuse larger files before parsing
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const StageResult result = ParseStage(text, "fuzz.stage");
  if (!result) return 0;
  const Stage& stage = *result.stage;

  // The swipes: the stage's own solution, then letters picked by the file's last bytes, so
  // that mutations steer the replay too.
  std::string swipes = stage.solution.value_or("");
  static constexpr char kLetters[] = {'F', 'B', 'L', 'R'};
  for (size_t i = 0; i < 24 && i < size; ++i) swipes += kLetters[data[size - 1 - i] & 3];
  for (char& c : swipes) {
    Swipe s;
    if (!SwipeOfLetter(c, s)) c = 'F';
  }
  const Model model(stage);
  model.Run(swipes);
  SolveOptions options;
  options.maxStates = 4000;
  Solve(model, options);
  return 0;
}
