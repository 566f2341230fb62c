/*
 * Maps booleans to stored integers, reading any nonzero value as on. A Music that has already read
 * its settings does not notice later writes.
 */
#include "game/flow/sound_settings.h"

#include "engine/prefs.h"

namespace qt {

bool SoundSettings::MusicOn(const PrefStore& prefs) { return prefs.ReadInt(kMusicKey, 1) != 0; }

bool SoundSettings::EffectsOn(const PrefStore& prefs) { return prefs.ReadInt(kEffectsKey, 1) != 0; }

void SoundSettings::SetMusicOn(PrefStore& prefs, bool on) { prefs.WriteInt(kMusicKey, on ? 1 : 0); }

void SoundSettings::SetEffectsOn(PrefStore& prefs, bool on) {
  prefs.WriteInt(kEffectsKey, on ? 1 : 0);
}

}  // namespace qt
