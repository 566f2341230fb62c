// Key-value preference storage of 32-bit integers and strings. A key holds one value of one
// kind; reading it as the other kind gives the default.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace qt {

class PrefStore {
 public:
  using Value = std::variant<int32_t, std::string>;

  virtual ~PrefStore() = default;

  void WriteInt(std::string_view key, int32_t value);
  int32_t ReadInt(std::string_view key, int32_t fallback = 0) const;
  void WriteString(std::string_view key, std::string_view value);
  std::string ReadString(std::string_view key, std::string_view fallback = {}) const;
  bool Contains(std::string_view key) const;
  void Erase(std::string_view key);
  void EraseAll();

  const std::map<std::string, Value, std::less<>>& Entries() const { return values_; }
  bool Dirty() const { return dirty_; }
  // Called by the engine at the end of every frame; writes out a changed store.
  void EndFrame() {
    if (dirty_ && Persist()) dirty_ = false;
  }

 protected:
  // Writes the whole store to its backing; returns false when that failed (the store stays
  // dirty and is tried again after the next frame).
  virtual bool Persist() { return true; }
  // For backends: replaces the contents without marking them changed.
  void Replace(std::map<std::string, Value, std::less<>> values) { values_ = std::move(values); }

 private:
  std::map<std::string, Value, std::less<>> values_;
  bool dirty_ = false;
};

// Keeps everything in memory: for tests and the headless tools.
class MemoryPrefs final : public PrefStore {};

}  // namespace qt
