// Key-value preference storage of 32-bit integers and strings. A key holds one value of one
// kind; reading it as the other kind gives the default.
//
// Another running copy of the program may share the backing (a second window, a second browser
// tab). So a backend writes by merging: it reads what is stored just before writing, keeps
// every key this store has not changed as the other writer left it, and lets a merge policy
// (set by the game, which knows what its keys mean) combine the keys both have changed.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>

namespace qt {

class PrefStore {
 public:
  using Value = std::variant<int32_t, std::string>;
  using EntryMap = std::map<std::string, Value, std::less<>>;
  // Fixes up `merged` (what is stored with this store's changes laid over it) from `stored`,
  // for keys whose values must combine rather than replace each other.
  using MergePolicy = std::function<void(const EntryMap& stored, EntryMap& merged)>;

  virtual ~PrefStore() = default;

  void WriteInt(std::string_view key, int32_t value);
  int32_t ReadInt(std::string_view key, int32_t fallback = 0) const;
  void WriteString(std::string_view key, std::string_view value);
  std::string ReadString(std::string_view key, std::string_view fallback = {}) const;
  bool Contains(std::string_view key) const;
  void Erase(std::string_view key);
  void EraseAll();

  const EntryMap& Entries() const { return values_; }
  bool Dirty() const { return dirty_; }
  // Called by the engine at the end of every frame; writes out a changed store.
  void EndFrame() {
    if (dirty_ && Persist()) dirty_ = false;
  }

  void SetMergePolicy(MergePolicy policy) { policy_ = std::move(policy); }
  // Takes in what other writers stored since this store last read its backing; changes made
  // here and not yet written stay, merged by the policy. Nothing for a store of its own.
  virtual void Refresh() {}

  // `stored` with this store's unwritten changes laid over it, then the policy applied.
  EntryMap MergedWith(const EntryMap& stored) const;

 protected:
  // Writes the whole store to its backing; returns false when that failed (the store stays
  // dirty and is tried again after the next frame).
  virtual bool Persist() {
    changed_.clear();
    clearedAll_ = false;
    return true;
  }
  // For backends: replaces the contents without marking them changed.
  void Replace(EntryMap values) { values_ = std::move(values); }
  // For backends, after a successful write of `written` (normally MergedWith of what was
  // stored): the store now holds exactly that and has nothing left unwritten.
  void Written(EntryMap written);
  // For backends, after reading the backing again: its contents with this store's unwritten
  // changes kept.
  void TakeIn(const EntryMap& stored) { values_ = MergedWith(stored); }

 private:
  void Changed(std::string_view key);

  EntryMap values_;
  std::set<std::string, std::less<>> changed_;  // keys set or deleted since the last write
  bool clearedAll_ = false;                     // EraseAll since the last write
  bool dirty_ = false;
  MergePolicy policy_;
};

// Keeps everything in memory: for tests and the headless tools.
class MemoryPrefs final : public PrefStore {};

}  // namespace qt
