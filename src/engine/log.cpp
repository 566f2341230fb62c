/*
 * Passes each log line synchronously to the registered sinks, in the order they were added, and
 * drops debug lines while any hold is alive.
 */
#include "engine/log.h"

#include <utility>

namespace qt {
namespace {

struct SinkEntry {
  int id;
  LogSink sink;
};

// Built on first call, so a sink can be added even while other files' globals are being
// constructed.
std::vector<SinkEntry>& Sinks() {
  static std::vector<SinkEntry> sinks;
  return sinks;
}

int nextSinkId = 1;
// A count, not a flag, so holds can nest: with two alive, ending one leaves 1 and debug lines stay
// dropped.
int debugHolds = 0;

void Write(LogLevel level, std::string_view line) {
  // No sink adds or removes sinks while it writes: the list is walked as it stands.
  auto& sinks = Sinks();
  for (size_t i = 0; i < sinks.size(); ++i) sinks[i].sink(level, line);
}

}  // namespace

void LogDebug(std::string_view line) {
  if (debugHolds == 0) Write(LogLevel::Debug, line);
}
void LogError(std::string_view line) { Write(LogLevel::Error, line); }

int AddLogSink(LogSink sink) {
  int id = nextSinkId++;
  Sinks().push_back({id, std::move(sink)});
  return id;
}

void RemoveLogSink(int id) {
  auto& sinks = Sinks();
  for (auto it = sinks.begin(); it != sinks.end(); ++it)
    if (it->id == id) {
      sinks.erase(it);
      return;
    }
}

DebugLogHold::DebugLogHold() { ++debugHolds; }
DebugLogHold::~DebugLogHold() { --debugHolds; }

LogCapture::LogCapture()
    : id_(AddLogSink([this](LogLevel level, std::string_view line) {
        (level == LogLevel::Debug ? debug_ : errors_).emplace_back(line);
      })) {}

LogCapture::~LogCapture() { RemoveLogSink(id_); }

}  // namespace qt
