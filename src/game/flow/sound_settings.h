// The player's sound settings in the preference storage, under keys of their own: "SoundMusic"
// and "SoundEffects", 1 for on and 0 for off; absent means on.
#pragma once

namespace qt {

class PrefStore;

class SoundSettings {
 public:
  static constexpr const char* kMusicKey = "SoundMusic";
  static constexpr const char* kEffectsKey = "SoundEffects";

  static bool MusicOn(const PrefStore& prefs);
  static bool EffectsOn(const PrefStore& prefs);
  static void SetMusicOn(PrefStore& prefs, bool on);
  static void SetEffectsOn(PrefStore& prefs, bool on);
};

}  // namespace qt
