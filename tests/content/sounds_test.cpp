// The game's music and sound effects: every identifier the game plays has its sound, the same
// build always makes the same samples, the levels leave room for two effects over the music,
// and each track's end runs on into its start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "content/effects.h"
#include "content/game_sounds.h"
#include "content/song.h"
#include "content/songs.h"
#include "content/synth.h"

namespace qt {
namespace {

constexpr int kWorlds = 5;

float Peak(const AudioClip& clip) {
  float peak = 0;
  for (int64_t f = 0; f < clip.Frames(); ++f)
    for (int c = 0; c < clip.Channels(); ++c) peak = std::max(peak, std::fabs(clip.Sample(f, c)));
  return peak;
}

TEST(GameSoundsTest, EveryIdentifierHasItsKindOfClipAndMusicWaitsUntilPlayed) {
  GameSounds sounds = MakeGameSounds(kWorlds);
  ASSERT_EQ(sounds.music.size(), size_t{kWorlds + 1});
  ASSERT_EQ(sounds.effects.size(), size_t{kSoundEffects});
  for (size_t t = 0; t < sounds.music.size(); ++t) {
    const AudioClipPtr& clip = sounds.music[t];
    ASSERT_TRUE(clip) << "track " << t;
    EXPECT_GE(clip->Length(), 20.0) << "track " << t;
    EXPECT_LE(clip->Length(), 40.0) << "track " << t;
    EXPECT_EQ(clip->ReadyFrames(), 0) << "track " << t << " was made before it was played";
    for (size_t u = 0; u < t; ++u)
      EXPECT_NE(clip->Name(), sounds.music[u]->Name()) << "each track its own piece";
  }
  for (int id = 0; id < kSoundEffects; ++id) {
    const AudioClipPtr& clip = sounds.effects[static_cast<size_t>(id)];
    if (id == 1 || id == 6 || id == 9) {
      EXPECT_FALSE(clip) << "effect " << id << " stays silent";
      continue;
    }
    ASSERT_TRUE(clip) << "effect " << id;
    EXPECT_EQ(clip->ReadyFrames(), clip->Frames()) << "effects are made at start-up";
    EXPECT_GT(clip->Length(), 0.1) << "effect " << id;
    EXPECT_LT(clip->Length(), 1.5) << "effect " << id << " is short";
  }
}

// Rendering a track is the slow part of these tests: each is made once, whole, and shared.
const std::vector<AudioClipPtr>& Tracks() {
  static const std::vector<AudioClipPtr> tracks = [] {
    std::vector<AudioClipPtr> made;
    for (int t = 0; t < kGameSongs; ++t) {
      made.push_back(MakeSongClip(GameSong(t)));
      made.back()->Prepare();
    }
    return made;
  }();
  return tracks;
}

TEST(GameSoundsTest, TwoBuildsMakeTheSameSamples) {
  GameSounds a = MakeGameSounds(kWorlds);
  GameSounds b = MakeGameSounds(kWorlds);
  for (size_t id = 0; id < a.effects.size(); ++id) {
    if (!a.effects[id]) continue;
    ASSERT_EQ(a.effects[id]->Frames(), b.effects[id]->Frames());
    for (int64_t f = 0; f < a.effects[id]->Frames(); ++f)
      for (int c = 0; c < 2; ++c)
        ASSERT_EQ(a.effects[id]->Sample(f, c), b.effects[id]->Sample(f, c)) << id;
  }
  // The start of each track (the warm-up on the previous pass, its tails and the first notes)
  // against the same track made and played through earlier.
  const int64_t frames = kSynthRate * 2;
  for (int t = 0; t < kGameSongs; ++t) {
    const AudioClip& fresh = *a.music[static_cast<size_t>(t)];
    for (int64_t f = 0; f < frames; ++f)
      for (int c = 0; c < 2; ++c)
        ASSERT_EQ(fresh.Sample(f, c), Tracks()[static_cast<size_t>(t)]->Sample(f, c)) << t;
  }
}

// Each track whole: within the music's ceiling, loud enough to hear, and with room for two of
// the loudest effects on top without clipping.
TEST(GameSoundsTest, MusicAndTwoEffectsStayBelowFullScale) {
  float effectPeak = 0;
  for (int id = 0; id < kSoundEffects; ++id)
    if (AudioClipPtr clip = MakeSoundEffect(id)) effectPeak = std::max(effectPeak, Peak(*clip));
  for (int t = 0; t < kGameSongs; ++t) {
    const AudioClip& clip = *Tracks()[static_cast<size_t>(t)];
    double sum = 0;
    float peak = 0;
    for (int64_t f = 0; f < clip.Frames(); ++f) {
      for (int c = 0; c < 2; ++c) {
        float v = clip.Sample(f, c);
        peak = std::max(peak, std::fabs(v));
        sum += double(v) * v;
      }
    }
    double rms = std::sqrt(sum / double(clip.Frames() * 2));
    EXPECT_LE(peak + 2 * effectPeak, 1.0f) << GameSong(t).name;
    EXPECT_GT(rms, 0.03) << GameSong(t).name << " is nearly silent";
  }
}

// The loop's start must be what the music would play next after its end: played on past the
// end of a pass (into the next one), the music matches the clip's first frames, but for what is
// left of echoes from before the warm-up (under -54 dB; a lost tail or a cold echo would be
// -30 dB or more).
TEST(GameSoundsTest, EachTrackEndRunsOnIntoItsStart) {
  for (int t = 0; t < kGameSongs; ++t) {
    const Song& song = GameSong(t);
    std::unique_ptr<Synth> synth = MakeSongSynth(song, 1);
    synth->Skip(SongFrames(song));
    const int64_t frames = kSynthRate / 2;
    std::vector<float> after(static_cast<size_t>(frames * 2));
    synth->Render(after.data(), frames);

    const AudioClip& clip = *Tracks()[static_cast<size_t>(t)];
    float worst = 0;
    for (int64_t f = 0; f < frames; ++f)
      for (int c = 0; c < 2; ++c)
        worst =
            std::max(worst, std::fabs(clip.Sample(f, c) - after[static_cast<size_t>(f * 2 + c)]));
    EXPECT_LT(worst, 2e-3f) << song.name;
  }
}

TEST(SongTest, EveryPieceReadsWithoutProblems) {
  for (int t = 0; t < kGameSongs; ++t) {
    std::vector<std::string> problems;
    std::vector<SynthNote> notes = SongNotes(GameSong(t), &problems);
    EXPECT_TRUE(problems.empty()) << GameSong(t).name << ": "
                                  << (problems.empty() ? "" : problems[0]);
    EXPECT_GT(notes.size(), 100u) << GameSong(t).name;
  }
}

// A two-bar piece at 120 beats a minute (a sixteenth is 2756.25 frames) with one part of each
// kind: where its notes fall, how long they hold and which pitches the chords give them.
TEST(SongTest, TextBecomesNotes) {
  Song song{.name = "Test", .tempo = 120, .beatsPerBar = 4, .bars = 2, .chords = "C/E Am,G7"};
  song.parts = {
      {.kind = SongPart::Kind::kLine,
       .instrument = Instrument::kLead,
       .text = "c5 - . e5 | bb4 - - - | . . . . | f#4 - - -",
       .stepsPerToken = 2},
      {.kind = SongPart::Kind::kPattern,
       .instrument = Instrument::kBass,
       .text = "0 . 1 2",
       .stepsPerToken = 4,
       .center = 36,
       .bass = true},
      {.kind = SongPart::Kind::kPattern,
       .instrument = Instrument::kMarimba,
       .text = "3...",
       .stepsPerToken = 4,
       .center = 60},
      {.kind = SongPart::Kind::kDrums,
       .instrument = Instrument::kKick,
       .text = "X...o...",
       .stepsPerToken = 1},
  };
  std::vector<std::string> problems;
  std::vector<SynthNote> notes = SongNotes(song, &problems);
  EXPECT_TRUE(problems.empty()) << problems.size();
  EXPECT_EQ(SongFrames(song), 4 * kSynthRate);  // two bars of two seconds

  struct Expected {
    Instrument instrument;
    double startStep;
    double steps;  // held
    int note;      // note number; drums are not pitched
  };
  const Expected expected[] = {
      {Instrument::kLead, 0, 4, 72},      // c5 held one token more
      {Instrument::kLead, 6, 2, 76},      // e5 after a rest
      {Instrument::kLead, 8, 8, 70},      // b flat, not b
      {Instrument::kLead, 24, 8, 66},     // f#4 after a silent bar
      {Instrument::kBass, 0, 4, 40},      // the slash bass E, from c2 up
      {Instrument::kBass, 8, 4, 43},      // the fifth of C
      {Instrument::kBass, 12, 4, 48},     // the octave of C
      {Instrument::kBass, 16, 4, 45},     // A
      {Instrument::kBass, 24, 4, 50},     // G7's fifth, D
      {Instrument::kBass, 28, 4, 55},     // G7's octave
      {Instrument::kMarimba, 0, 4, 67},   // C E G close around c4 are 55 60 64; the fourth is g4
      {Instrument::kMarimba, 16, 4, 69},  // A C E are 57 60 64; the fourth is a4
      {Instrument::kKick, 0, 1, 0},       // the pattern repeats every half bar
      {Instrument::kKick, 4, 1, 0},      {Instrument::kKick, 8, 1, 0},
      {Instrument::kKick, 12, 1, 0},     {Instrument::kKick, 16, 1, 0},
      {Instrument::kKick, 20, 1, 0},     {Instrument::kKick, 24, 1, 0},
      {Instrument::kKick, 28, 1, 0},
  };
  ASSERT_EQ(notes.size(), std::size(expected));
  const double framesPerStep = kSynthRate * 60.0 / (120 * 4);
  for (size_t i = 0; i < notes.size(); ++i) {
    const Expected& e = expected[i];
    const SynthNote& n = notes[i];
    EXPECT_EQ(n.instrument, e.instrument) << i;
    EXPECT_EQ(n.start, std::llround(e.startStep * framesPerStep)) << i;
    EXPECT_NEAR(static_cast<double>(n.length), e.steps * framesPerStep, 1.0) << i;
    if (e.note > 0) {
      EXPECT_NEAR(n.frequency, NoteFrequency(static_cast<float>(e.note)), 0.01f) << i;
    }
  }
  EXPECT_GT(notes[12].velocity, notes[13].velocity) << "X is louder than o";

  Song broken = song;
  broken.chords = "C Hm";
  broken.parts = {{.kind = SongPart::Kind::kLine, .text = "c5 - x9 ."}};
  SongNotes(broken, &problems);
  EXPECT_EQ(problems.size(), 3u) << "an unknown chord, an unknown note, a line too short";
}

}  // namespace
}  // namespace qt
