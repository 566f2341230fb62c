// The move counter and the par display: three digit images, leading zeros hidden, saturating.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/image.h"
#include "game/progress/count.h"
#include "stage_fixture.h"

namespace qt {
namespace {

using testing_stage::StageText;
using testing_stage::StageWorld;

// Writes a counter's number, runs a frame, then compares both the stored number and the digit
// images with what is expected. The first test writes the number directly and ends with a real
// move at the upper limit. The second lets the stage's par reach its display and checks that the
// move counter still shows zero.
count& Counter(StageWorld& w, const char* name) { return *w.engine.Find(name)->FindOwn<count>(); }

// The digits shown, hundreds first, with '-' for a hidden place.
std::string Shown(const count& c) {
  std::string out;
  for (const Ref<Image>* place : {&c.Number100, &c.Number10, &c.Number1}) {
    const Image& image = **place;
    // The digit is read from the last character of the sprite's name; a hidden place's sprite is
    // never touched.
    out += image.Object().ActiveFlag() ? image.sprite->name.back() : '-';
  }
  return out;
}

struct CountCase {
  int set;
  int stored;
  const char* shown;
};

TEST(Counter, DigitsLeadingZerosAndClamps) {
  StageWorld w;
  ASSERT_TRUE(w.Load(StageText({{-1, "##\n##\n"}, {0, "..\nP.\n"}})));
  // In 305 and 100 the zeros follow a shown digit and stay visible; 0 alone still shows its ones
  // place.
  const CountCase cases[] = {
      {0, 0, "--0"},     {7, 7, "--7"},      {42, 42, "-42"},   {305, 305, "305"},
      {999, 999, "999"}, {1000, 999, "999"}, {100, 100, "100"}, {-5, 0, "--0"},
  };
  count& moves = Counter(w, "YourMove");
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.set);
    moves.nam = c.set;
    w.stepper.Step();
    EXPECT_EQ(moves.nam, c.stored);
    EXPECT_EQ(Shown(moves), c.shown);
  }
  // The last case left the counter at 0, so the limit is set again before the move.
  moves.nam = 999;
  w.stepper.Step();
  w.StartMove(Vec3::Forward());
  w.Settle();
  EXPECT_EQ(moves.nam, 999) << "an accepted move at 999 stays at 999";
}

TEST(Counter, ParIsShownFromTheFirstFrame) {
  StageWorld w;
  ASSERT_TRUE(w.Load(StageText({{-1, "##\n##\n"}, {0, "..\nP.\n"}}, 0.5, 42)));
  w.stepper.Step();
  EXPECT_EQ(Counter(w, "DesignMove").nam, 42);
  EXPECT_EQ(Shown(Counter(w, "DesignMove")), "-42");
  EXPECT_EQ(Shown(Counter(w, "YourMove")), "--0");
}

}  // namespace
}  // namespace qt
