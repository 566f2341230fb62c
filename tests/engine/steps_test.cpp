/*
 * Runs step sequences, written as coroutines, against a host component and checks in which frame
 * each part runs. Start runs a sequence up to its first wait; from then on Engine::Frame resumes
 * it, after the host's OnFrame and before its AfterFrame, once its wait is over. A sequence
 * belongs to its host and stops when the host's object is destroyed. SetUp loads a scene holding
 * the host, so tests begin with an empty log and a host already started.
 */
#include "engine/steps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"

namespace qt {
namespace {

// A host that records its per-frame and after-frame steps next to the sequence's own lines.
class Host : public ComponentOf<Host> {
 public:
  explicit Host(std::vector<std::string>* log) : log_(log) {}

 protected:
  void OnFrame() override { log_->push_back("update"); }
  void AfterFrame() override { log_->push_back("after"); }

 private:
  std::vector<std::string>* log_;
};

// Counts its own destruction, so that a stopped sequence is seen to release its frame.
struct Guard {
  int* destroyed;
  ~Guard() { ++*destroyed; }
};

class StepsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.RegisterScene(
        "S", [this](Engine& e) { host = &e.CreateObject("host").AddComponent<Host>(&log); });
    engine.LoadSceneNow("S");
    engine.Frame(kFrame);  // the host's start
    log.clear();
  }

  static constexpr float kFrame = 0.125f;  // exact in binary, so deadlines fall on frames
  std::vector<std::string> log;
  Engine engine;
  Host* host = nullptr;
};

TEST_F(StepsTest, RunsToItsFirstWaitInsideStartThenOncePerFrameBetweenUpdatesAndAfterFrames) {
  // This sequence takes the log as a parameter: parameters are kept in the coroutine's frame,
  // while captures would stay in the lambda object, which the frame does not keep alive.
  auto sequence = [](std::vector<std::string>& log) -> Steps {
    log.push_back("step 1");
    co_await WaitFrame();
    log.push_back("step 2");
    co_await WaitFrame();
    log.push_back("step 3");
  };
  engine.Steps().Start(*host, sequence(log));
  EXPECT_EQ(log, (std::vector<std::string>{"step 1"}));
  EXPECT_EQ(engine.Steps().Running(), 1u);
  engine.Frame(kFrame);
  engine.Frame(kFrame);
  // Nothing is left to resume in this third frame, so the log gains the host's two lines alone.
  engine.Frame(kFrame);
  EXPECT_EQ(log, (std::vector<std::string>{"step 1", "update", "step 2", "after", "update",
                                           "step 3", "after", "update", "after"}));
  EXPECT_EQ(engine.Steps().Running(), 0u);
}

TEST_F(StepsTest, SequenceWithoutAWaitEndsInsideStart) {
  int runs = 0;
  auto sequence = [](int& runs) -> Steps {
    ++runs;
    co_return;
  };
  engine.Steps().Start(*host, sequence(runs));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(engine.Steps().Running(), 0u);
}

TEST_F(StepsTest, GameTimeWaitsFollowTheTimeScaleAndRealTimeWaitsDoNot) {
  struct Case {
    float gameTimeScale;
    uint64_t gameFrame;  // 0: never within the frames run
    uint64_t realFrame;
  };
  // One second takes 8 frames of 0.125 s. At scale 0.5 each frame adds half as much game time, so
  // 16 are needed, at 2.0 just 4, and at 0 game time stands still; the 20 frames run below cover
  // the slowest wait that ends.
  const Case cases[] = {{1.0f, 8, 8}, {0.5f, 16, 8}, {2.0f, 4, 8}, {0.0f, 0, 8}};
  for (const Case& c : cases) {
    engine.GetTime().gameTimeScale = c.gameTimeScale;
    uint64_t gameDone = 0, realDone = 0;
    uint64_t startFrame = engine.GetTime().framesBegun;
    auto game = [](Engine& e, uint64_t& done) -> Steps {
      co_await WaitSeconds(1.0f);
      done = e.GetTime().framesBegun;
    };
    auto real = [](Engine& e, uint64_t& done) -> Steps {
      co_await WaitRealSeconds(1.0f);
      done = e.GetTime().framesBegun;
    };
    engine.Steps().Start(*host, game(engine, gameDone));
    engine.Steps().Start(*host, real(engine, realDone));
    for (int i = 0; i < 20; ++i) engine.Frame(kFrame);
    // A wait that never ended leaves gameDone at 0, and subtracting startFrame from that would
    // wrap round, the type being unsigned.
    EXPECT_EQ(gameDone ? gameDone - startFrame : 0, c.gameFrame) << "scale " << c.gameTimeScale;
    EXPECT_EQ(realDone - startFrame, c.realFrame) << "scale " << c.gameTimeScale;
    // At scale 0 the game sequence is still waiting with a reference to gameDone, which goes out
    // of scope here.
    engine.Steps().StopAll(*host);
  }
}

TEST_F(StepsTest, WaitWhileIsTestedOncePerFrameFromTheNextFrame) {
  int tests = 0;
  bool busy = false;
  bool done = false;
  auto sequence = [](int& tests, bool& busy, bool& done) -> Steps {
    co_await WaitWhile([&] {
      ++tests;
      return busy;
    });
    done = true;
  };
  engine.Steps().Start(*host, sequence(tests, busy, done));
  EXPECT_EQ(tests, 0) << "a condition that already holds still waits for the next frame";
  // Set before the first test runs, so two frames find it busy; the third finds it clear and
  // resumes the sequence, and the fourth does not test at all.
  busy = true;
  engine.Frame(kFrame);
  engine.Frame(kFrame);
  EXPECT_EQ(tests, 2);
  EXPECT_FALSE(done);
  busy = false;
  engine.Frame(kFrame);
  EXPECT_EQ(tests, 3);
  EXPECT_TRUE(done);
  engine.Frame(kFrame);
  EXPECT_EQ(tests, 3);
}

TEST_F(StepsTest, DestroyingTheHostsObjectStopsTheSequenceAndReleasesIt) {
  int resumes = 0, destroyed = 0;
  auto sequence = [](int& resumes, int& destroyed) -> Steps {
    Guard guard{&destroyed};
    // The loop has no exit, so guard is destroyed only when the stopped sequence's frame is
    // released.
    for (;;) {
      co_await WaitFrame();
      ++resumes;
    }
  };
  engine.Steps().Start(*host, sequence(resumes, destroyed));
  engine.Frame(kFrame);
  EXPECT_EQ(resumes, 1);
  engine.Destroy(host->Object());
  EXPECT_EQ(destroyed, 0);
  engine.Frame(kFrame);  // destruction is carried out at this frame's end
  EXPECT_EQ(resumes, 2) << "the host still exists in the frame of the request";
  engine.Frame(kFrame);
  engine.Frame(kFrame);
  EXPECT_EQ(resumes, 2);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(engine.Steps().Running(), 0u);
}

TEST_F(StepsTest, SequenceStartedByASequenceJoinsFromTheNextFrame) {
  std::vector<std::string> lines;
  auto inner = [](std::vector<std::string>& lines) -> Steps {
    lines.push_back("inner 1");
    co_await WaitFrame();
    lines.push_back("inner 2");
  };
  // inner is reached through this lambda's closure, which the coroutine does not copy, so both
  // lambdas must outlive the frames run below.
  auto outer = [&inner](Engine& e, Host& host, std::vector<std::string>& lines) -> Steps {
    co_await WaitFrame();
    lines.push_back("outer");
    e.Steps().Start(host, inner(lines));
  };
  engine.Steps().Start(*host, outer(engine, *host, lines));
  // inner runs to its wait inside Start, in the middle of this frame, and is not resumed again in
  // the same frame.
  engine.Frame(kFrame);
  EXPECT_EQ(lines, (std::vector<std::string>{"outer", "inner 1"}));
  engine.Frame(kFrame);
  EXPECT_EQ(lines, (std::vector<std::string>{"outer", "inner 1", "inner 2"}));
}

}  // namespace
}  // namespace qt
