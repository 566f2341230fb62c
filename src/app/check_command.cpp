#include "app/check_command.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "app/command_line.h"
#include "app/stages_dir.h"
#include "content/tutorial_names.h"
#include "puzzle/model.h"

namespace qt {
namespace {

namespace fs = std::filesystem;

bool IsStageFileName(const std::string& name) {
  return name.size() == 8 && name[0] >= '0' && name[0] <= '9' && name[1] >= '0' && name[1] <= '9' &&
         name.compare(2, 6, ".stage") == 0;
}

// The names that count as stages, whatever kind of entry bears them: a folder or a dangling
// link named 07.stage gets a row saying so rather than vanishing from the list.
bool ListStageEntries(const fs::path& dir, std::vector<std::string>& names, std::error_code& ec) {
  fs::directory_iterator it(dir, ec);
  if (ec) return false;
  for (const fs::directory_entry& entry : it) {
    std::string name = entry.path().filename().string();
    if (IsStageFileName(name)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return true;
}

// Reads a stage file, at most one byte past the size limit (a huge file is refused without
// being read into memory). Opens regular files only: a FIFO would hang the run. False with
// `rejection` (in the FILE:LINE:COL: shape of every rejection) when there is no text to check.
bool ReadStageEntry(const fs::path& file, std::string& text, std::string& rejection) {
  const std::string at = file.string() + ":1:1: ";
  std::error_code ec;
  fs::file_status status = fs::status(file, ec);
  if (status.type() == fs::file_type::not_found) {
    rejection = at + "a link to nothing";
    return false;
  }
  if (ec) {
    rejection = at + "cannot be read: " + ec.message();
    return false;
  }
  if (status.type() == fs::file_type::directory) {
    rejection = at + "a folder, not a file";
    return false;
  }
  if (status.type() != fs::file_type::regular) {
    rejection = at + "not a regular file";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  text.assign(puzzle::kMaxStageFileBytes + 1, '\0');
  if (in) in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (!in && !in.eof()) {
    rejection = at + "cannot be read: " + std::generic_category().message(errno);
    return false;
  }
  text.resize(static_cast<size_t>(in.gcount()));
  if (text.size() > puzzle::kMaxStageFileBytes) {
    rejection = at + "file is larger than 1 MiB";
    return false;
  }
  return true;
}

// What one stage may cost before it is reported `undecided`: the state budget bounds each
// search's memory (some 50 bytes a state), the time budget what one stage adds to the run.
constexpr int64_t kStageStates = 3'000'000;
constexpr double kStageSeconds = 5;

// Stages are judged on every core; without threads (a web build) on the calling one.
unsigned WorkerCount(size_t stages) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  const unsigned cores = 1;
#else
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
#endif
  return static_cast<unsigned>(std::min<size_t>(cores, std::max<size_t>(stages, 1)));
}

StageVerdict CheckStageFile(const fs::path& dir, const std::string& name) {
  const fs::path file = dir / name;
  std::string text;
  std::string rejection;
  if (!ReadStageEntry(file, text, rejection))
    return {name.substr(0, 2), "-", "-", "-", "rejected: " + rejection};
  return CheckStageText(name.substr(0, 2), text, file.string(), {kStageStates, kStageSeconds});
}

void PrintRow(const StageVerdict& v) {
  std::printf("%s %s %s %s %s\n", v.stage.c_str(), v.par.c_str(), v.optimal.c_str(),
              v.states.c_str(), v.verdict.c_str());
}

}  // namespace

StageVerdict CheckStageText(const std::string& number, const std::string& text,
                            const std::string& path, const puzzle::SolveOptions& options) {
  StageVerdict v{number, "-", "-", "-", "ok"};
  puzzle::StageResult parsed = puzzle::ParseStage(text, path);
  if (!parsed) {
    v.verdict = "rejected: " + parsed.error;
    return v;
  }
  const puzzle::Stage& stage = *parsed.stage;
  v.par = std::to_string(stage.par);
  // Reasons that make a stage unplayable whatever the search says come first: they explain it.
  if (!stage.HasGoal()) {
    v.verdict = "no-goal";
    return v;
  }
  if (stage.needsKey &&
      (stage.Count(puzzle::BlockKind::Key) == 0 || stage.Count(puzzle::BlockKind::keyhole) == 0)) {
    v.verdict = "key-missing";
    return v;
  }
  puzzle::Model model(stage);
  puzzle::SolveResult solved = puzzle::Solve(model, options);
  v.states = std::to_string(solved.states);
  if (solved.status == puzzle::Solvability::Solvable) v.optimal = std::to_string(solved.moves);

  if (stage.tutorial && !IsTutorialName(*stage.tutorial)) {
    v.verdict = "unknown-tutorial";
  } else if (solved.status == puzzle::Solvability::Unsolvable) {
    v.verdict = "unsolvable";
  } else if (solved.status == puzzle::Solvability::Undecided) {
    v.verdict = "undecided";
  } else if (stage.par < solved.moves) {
    v.verdict = "par-below-optimal";
  } else if (stage.solution && !model.Run(*stage.solution).cleared) {
    v.verdict = "solution-fails";
  }
  return v;
}

int CheckCommand(int argc, char** argv) {
  std::string folder;
  CommandLine line("check",
                   "Parses and solves every NN.stage in DIR and prints one verdict row per stage.");
  line.OptionalArgument("DIR", folder, "the stages to check (the ones the program ships with)");
  if (int status = 0; !line.Read(argc, argv, status)) return status;
  fs::path dir = folder.empty() ? fs::path(ShippedStagesDir()) : fs::path(folder);
  std::error_code ec;
  std::vector<std::string> names;
  if (!ListStageEntries(dir, names, ec)) {
    std::fprintf(stderr, "quarterturn check: cannot read %s: %s\n", dir.string().c_str(),
                 ec.message().c_str());
    return 2;
  }
  if (names.empty()) {
    std::fprintf(stderr,
                 "quarterturn check: %s holds no stage files (named 01.stage to 99.stage)\n",
                 dir.string().c_str());
    return 2;
  }

  std::puts("stage par optimal states verdict");
  std::fflush(stdout);
  // Workers take the stages in order; rows are printed in that order as they become ready.
  std::vector<std::optional<StageVerdict>> verdicts(names.size());
  std::mutex mutex;
  std::condition_variable ready;
  std::atomic<size_t> nextStage{0};
  auto work = [&] {
    for (size_t i; (i = nextStage.fetch_add(1)) < names.size();) {
      StageVerdict v = CheckStageFile(dir, names[i]);
      std::lock_guard<std::mutex> lock(mutex);
      verdicts[i] = std::move(v);
      ready.notify_all();
    }
  };
  const unsigned workerCount = WorkerCount(names.size());
  std::vector<std::thread> workers;
  if (workerCount > 1)
    for (unsigned w = 0; w < workerCount; ++w) workers.emplace_back(work);
  else
    work();

  bool allOk = true;
  for (size_t i = 0; i < names.size(); ++i) {
    std::unique_lock<std::mutex> lock(mutex);
    ready.wait(lock, [&] { return verdicts[i].has_value(); });
    const StageVerdict v = *verdicts[i];
    lock.unlock();
    PrintRow(v);
    std::fflush(stdout);
    allOk = allOk && v.verdict == "ok";
  }
  for (std::thread& t : workers) t.join();
  return allOk ? 0 : 1;
}

}  // namespace qt
