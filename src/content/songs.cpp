/*
 * Builds six looping pieces as plain data: nothing here makes sound. One builder per piece fills a
 * Song with its tempo, length, chord progression, parts and mix, and small helpers turn short
 * argument lists into SongPart and SynthMix values. The builders run once, on the first GameSong
 * call, and their results stay in a static array that later calls hand out by reference. Three
 * things must agree by hand inside a piece: the bars count, the number of chord bars, and the
 * token count of the lines and patterns.
 */
#include "content/songs.h"

#include <algorithm>
#include <array>

namespace qt {
namespace {

using K = SongPart::Kind;
using I = Instrument;

// A token is always an eighth here, so a bar of four beats takes 8 tokens and a bar of three takes
// 6; a 12-bar piece in four needs 96. The part keeps the text pointer without copying the
// characters, so pass a string literal or something else that lives as long as the songs.
SongPart Line(I instrument, const char* text, float gain, float pan, float echo, float reverb,
              int transpose = 0) {
  // Designated initializers must follow the order in which SongPart declares its fields, here and
  // in the helpers below. Fields left out keep the defaults given there.
  return {.kind = K::kLine,
          .instrument = instrument,
          .text = text,
          .stepsPerToken = 2,
          .gain = gain,
          .pan = pan,
          .echo = echo,
          .reverb = reverb,
          .transpose = transpose};
}

// Takes no text, since the song's chord progression alone decides the notes. The part stays in the
// middle and sends nothing to the echo, because pan and echo keep their default of 0.
SongPart Held(I instrument, int center, float gain, float reverb) {
  return {.kind = K::kChords,
          .instrument = instrument,
          .gain = gain,
          .reverb = reverb,
          .center = center};
}

// One round of the text lasts its token count times stepsPerToken sixteenths. Eight tokens at 2,
// sixteen at 1 or four at 4 each fill one bar of four beats.
SongPart Pattern(I instrument, const char* text, int stepsPerToken, int center, float gain,
                 float pan, float echo, float reverb, float hold = 1) {
  return {.kind = K::kPattern,
          .instrument = instrument,
          .text = text,
          .stepsPerToken = stepsPerToken,
          .gain = gain,
          .pan = pan,
          .echo = echo,
          .reverb = reverb,
          .center = center,
          .hold = hold};
}

// Sets the bass flag, so digits mean root, fifth, octave and so on instead of tones of a close
// chord. With lowest at 36 (a C), an F chord's 0 gives note 41 and its 1 gives 48.
SongPart Bass(const char* text, int stepsPerToken, int lowest, float gain, float hold = 0.9f) {
  return {.kind = K::kPattern,
          .instrument = I::kBass,
          .text = text,
          .stepsPerToken = stepsPerToken,
          .gain = gain,
          .reverb = 0.05f,
          .center = lowest,
          .bass = true,
          .hold = hold};
}

// Each character is one sixteenth, so a bar is 16 characters in four-beat pieces and 12 in the
// waltz. Frequency matters only for wood and conga; the other drums leave it at 0.
SongPart Drums(I instrument, const char* text, float gain, float pan = 0, float reverb = 0.1f,
               float frequency = 0) {
  return {.kind = K::kDrums,
          .instrument = instrument,
          .text = text,
          .stepsPerToken = 1,
          .gain = gain,
          .pan = pan,
          .reverb = reverb,
          .frequency = frequency};
}

// The echo time is in seconds and does not follow the tempo, so work it out again whenever a tempo
// changes. Most pieces use three sixteenths: at tempo 100 a beat is 0.6 s, and three quarters of
// it is the menu's 0.45.
SynthMix Mix(float echoSeconds, float echoFeedback, float echoLevel, float reverbLevel,
             float gain) {
  return {.echoSeconds = echoSeconds,
          .echoFeedback = echoFeedback,
          .echoLevel = echoLevel,
          .reverbLevel = reverbLevel,
          .gain = gain,
          .ceiling = 0.38f};
}

// The menus: a warm, unhurried welcome in F major. Electric piano over a marimba figure.
Song Menu() {
  Song s{.name = "Menu", .tempo = 100, .beatsPerBar = 4, .bars = 12, .seed = 11};
  s.chords = "F C/E Dm7 Bb | F C/E Bbmaj7 C | Dm Bb Gm7 C7";
  // The kick's text is two bars long and the other patterns one, so the 12 bars hold a whole
  // number of rounds of each.
  s.parts = {
      Line(I::kPiano,
           "a4 - c5 - f5 - e5 d5 | c5 - - - g4 - a4 bb4 | "
           "a4 - d5 - c5 - a4 - | g4 - - - f4 - g4 - | "
           "a4 - c5 - f5 - g5 a5 | g5 - e5 - c5 - d5 e5 | "
           "f5 - d5 - bb4 - a4 bb4 | c5 - - - - - . . | "
           "d5 - e5 f5 e5 - d5 c5 | d5 - - - bb4 - c5 d5 | "
           "c5 - bb4 - a4 - g4 - | e4 - g4 - bb4 - c5 -",
           1.0f, -0.1f, 0.3f, 0.25f),
      Pattern(I::kMarimba, "0 1 2 3 2 1 2 1", 2, 60, 0.5f, 0.35f, 0.15f, 0.2f),
      Held(I::kPad, 60, 0.8f, 0.4f),
      Bass("0 - . 0 - . 1 -", 2, 36, 0.9f),
      Drums(I::kKick, "X.......X....... | X.......X.....o.", 0.7f),
      Drums(I::kWood, "....x.......x...", 0.4f, -0.3f, 0.15f, 1050),
      Drums(I::kShaker, "o.x.o.x.o.x.o.x.", 0.55f, 0.3f),
  };
  s.mix = Mix(0.45f, 0.3f, 0.45f, 0.3f, 0.35f);
  return s;
}

// World 1, the meadow: a bright walk in G major, flute over plucked strings, boom-chick bass.
Song Meadow() {
  Song s{.name = "Meadow", .tempo = 112, .beatsPerBar = 4, .bars = 16, .seed = 23};
  s.chords = "G D/F# Em C | G D/F# C D | Em C G D | C D Em C,D";
  // The snare and both hats run in four-bar phrases. In the fourth bar the closed hat leaves out
  // its last off-beat, the very step where the open hat sounds, and the snare adds two soft hits
  // to lead into the next phrase.
  s.parts = {
      Line(I::kLead,
           "d5 - b4 - g4 a4 b4 d5 | e5 - d5 - - - a4 - | "
           "b4 - g4 - e4 - g4 a4 | g4 - - - . . . . | "
           "d5 - b4 - g4 a4 b4 d5 | g5 - f#5 - e5 - d5 - | "
           "e5 - g5 - e5 d5 c5 - | d5 - - - a4 - - - | "
           "b4 - - b4 c5 - b4 a4 | g4 - e4 - g4 - c5 - | "
           "b4 - - b4 d5 - b4 g4 | a4 - - - f#4 - a4 - | "
           "g4 - a4 - c5 - e5 - | d5 - - - c5 - b4 a4 | "
           "b4 - g4 - e5 - d5 - | c5 - b4 - a4 - f#4 -",
           1.0f, 0.1f, 0.3f, 0.25f),
      Pattern(I::kPluck, "0 2 1 2 0 3 1 2", 2, 59, 0.7f, -0.35f, 0.1f, 0.15f),
      Held(I::kPad, 62, 0.55f, 0.35f),
      Bass("0 . 1 . 0 . 1 .", 2, 36, 0.9f, 0.8f),
      Drums(I::kKick, "X.......X.......", 0.7f),
      Drums(I::kSnare, "....x.......x... | ....x.......x... | ....x.......x... | ....x.......x.oo",
            0.5f, 0.1f, 0.2f),
      Drums(I::kHat, "..x...x...x...x. | ..x...x...x...x. | ..x...x...x...x. | ..x...x...x.....",
            0.55f, 0.35f),
      Drums(I::kOpenHat,
            "................ | ................ | ................ | ..............x.", 0.5f,
            0.35f, 0.2f),
  };
  s.mix = Mix(0.402f, 0.28f, 0.4f, 0.25f, 0.37f);
  return s;
}

// World 2, the beach at sunset: a lazy swing in D major, steel drum over ukulele chops, clave
// and shaker.
Song Beach() {
  // At tempo 96 an eighth lasts 0.3125 s, so a swing of 0.3 makes the off-beat eighths about 0.094
  // s late. The plucked chords below fall entirely on those off-beats.
  Song s{.name = "Beach", .tempo = 96, .beatsPerBar = 4, .bars = 12, .swing = 0.3f, .seed = 37};
  s.chords = "Dmaj7 Bm7 Em7 A7 | Dmaj7 Bm7 Gmaj7 A7 | F#m7 Bm7 Em7 A7";
  // The two congas, pitched at 200 and 300 Hz and set on opposite sides, never strike on the same
  // step, so they read as one player's phrase. Keep their steps apart when changing either.
  s.parts = {
      Line(I::kSteel,
           "a4 - d5 - f#5 - e5 d5 | b4 - - - a4 - f#4 - | "
           "g4 - b4 - d5 - e5 - | c#5 - - - . . a4 - | "
           "a4 - d5 - f#5 - a5 - | f#5 - - - e5 - d5 - | "
           "d5 - b4 - d5 - f#5 - | e5 - - - - - . . | "
           "c#5 - e5 - a5 - e5 - | d5 - - - b4 - d5 - | "
           "b4 - g4 - e4 - g4 b4 | a4 - - - c#5 - e5 -",
           1.0f, 0.0f, 0.3f, 0.25f),
      Pattern(I::kPluck, ". * . * . * . *", 2, 64, 0.45f, 0.4f, 0.1f, 0.15f, 0.4f),
      Held(I::kPad, 62, 0.45f, 0.35f),
      Bass("0 - - 1 - - 2 -", 2, 38, 0.9f),
      Drums(I::kKick, "X.......x.......", 0.55f),
      Drums(I::kWood, "X..X..X...X.X...", 0.3f, -0.4f, 0.15f, 1400),
      Drums(I::kConga, "....x..o....x.x.", 0.55f, 0.3f, 0.1f, 200),
      Drums(I::kConga, ".o......o.o.....", 0.45f, -0.25f, 0.1f, 300),
      Drums(I::kShaker, "xooxxooxxooxxoox", 0.45f, 0.2f),
  };
  s.mix = Mix(0.469f, 0.3f, 0.4f, 0.3f, 0.34f);
  return s;
}

// World 3, candy: bubbly and quick in C major, a square-wave tune with bells, piano stabs and
// a bouncing octave bass.
Song Candy() {
  Song s{.name = "Candy", .tempo = 124, .beatsPerBar = 4, .bars = 16, .seed = 41};
  s.chords = "C Am F G | C Am Dm7 G7 | F G Em Am | Dm7 G C G7";
  // The piano's hold of 0.5 makes the stabs: an eighth at tempo 124 is about 0.24 s, so a chord
  // sounds for about 0.12 s. The clap phrase is eight bars, with extra hits only at its end, and
  // goes twice into the 16 bars.
  s.parts = {
      Line(I::kChip,
           "e5 . g5 . e5 . c5 d5 | e5 . c5 . a4 - . . | "
           "a4 . c5 . f5 . e5 . | d5 - - . b4 . g4 . | "
           "e5 . g5 . c6 . b5 . | a5 . e5 . c5 . e5 . | "
           "f5 . e5 . d5 . a4 . | b4 - d5 . g5 - . . | "
           "a5 . g5 . f5 . c5 . | d5 . g5 . b5 . g5 . | "
           "e5 . b4 . e5 . g5 . | a5 - . . e5 . c5 . | "
           "d5 . f5 . a5 . f5 . | g5 . f5 . d5 . b4 . | "
           "c5 . e5 . g5 . e5 . | d5 - . . b4 . g4 .",
           1.0f, 0.05f, 0.25f, 0.2f),
      Pattern(I::kBell, "..2...3...2...4.", 1, 79, 0.5f, -0.4f, 0.35f, 0.3f),
      Pattern(I::kPiano, "* . * . * . * .", 2, 62, 0.3f, 0.3f, 0.05f, 0.15f, 0.5f),
      Bass("0 2 0 2 0 2 1 2", 2, 36, 0.8f, 0.7f),
      Drums(I::kKick, "X...x...X...x...", 0.65f),
      Drums(I::kClap,
            "....X.......X... | ....X.......X... | ....X.......X... | ....X.......X... |"
            "....X.......X... | ....X.......X... | ....X.......X... | ....X.......X.xx",
            0.5f, 0.0f, 0.25f),
      Drums(I::kOpenHat, "................ | ..............x.", 0.45f, -0.3f, 0.2f),
      Drums(I::kHat, "..x...x...x...x.", 0.55f, 0.3f),
  };
  s.mix = Mix(0.363f, 0.25f, 0.35f, 0.25f, 0.42f);
  return s;
}

// World 4, ice: calm and glassy in E minor, a slow flute over ringing bell arpeggios and a wide
// room.
Song Ice() {
  Song s{.name = "Ice", .tempo = 88, .beatsPerBar = 4, .bars = 12, .seed = 53};
  s.chords = "Em Cmaj7 G D | Em Cmaj7 Am7 Bsus4,B | Cmaj7 D Em Bsus4,B7";
  // The flute is written an octave above where it sounds: g5 is note 79, and the transpose of -12
  // makes it 67, below the bells centred on 76. In bars 8 and 12 the tune reaches d#5 at the half
  // bar, in step with the move from Bsus4 to B or B7, so change tune and chords together.
  s.parts = {
      Line(I::kLead,
           "g5 - - - f#5 - e5 - | b4 - - - - - . . | "
           "d5 - - - e5 - g5 - | f#5 - - - a5 - f#5 - | "
           "g5 - - - f#5 - e5 - | b5 - - - g5 - e5 - | "
           "a5 - - - g5 - e5 - | f#5 - e5 - d#5 - - - | "
           "e5 - - - g5 - b5 - | a5 - - - f#5 - d5 - | "
           "e5 - - - g5 - b4 - | e5 - - - d#5 - - -",
           0.9f, 0.0f, 0.35f, 0.4f, -12),
      Pattern(I::kBell, "0 1 2 3 4 3 2 1", 2, 76, 0.55f, 0.3f, 0.35f, 0.4f),
      Held(I::kPad, 64, 0.9f, 0.5f),
      Bass("0 - 1 -", 4, 36, 0.85f, 0.95f),
      Drums(I::kKick, "X.........x.....", 0.45f),
      Drums(I::kShaker, "....x.......x...", 0.55f, -0.2f, 0.3f),
      Drums(I::kHat, "..o...o...o...o.", 0.5f, 0.3f, 0.2f),
      Drums(I::kWood, "................ | ..........o.....", 0.35f, 0.5f, 0.4f, 2100),
  };
  s.mix = Mix(0.511f, 0.38f, 0.45f, 0.45f, 0.4f);
  return s;
}

// World 5, night: a lullaby waltz in A flat major, a music box doubled by a soft flute over
// piano on the second and third beats.
Song Night() {
  Song s{.name = "Night", .tempo = 84, .beatsPerBar = 3, .bars = 16, .seed = 67};
  s.chords = "Ab Fm Db Eb | Ab Fm Bbm7 Eb | Db Eb Cm Fm | Db Eb Ab Eb7";
  // Both melody parts share this one text, so an edit here keeps them in unison. It points to a
  // literal, which outlives the function.
  const char* tune =
      "c5 - - - eb5 - | f5 - - - c5 - | "
      "db5 - f5 - ab5 - | g5 - - - - - | "
      "ab5 - g5 - eb5 - | f5 - c5 - ab4 - | "
      "db5 - c5 - bb4 - | g4 - - - - - | "
      "f5 - - - ab5 - | g5 - - - eb5 - | "
      "c5 - eb5 - g5 - | ab5 - - - f5 - | "
      "f5 - eb5 - db5 - | eb5 - - - bb4 - | "
      "c5 - - - ab4 - | bb4 - - - db5 -";
  s.parts = {
      Line(I::kBell, tune, 0.8f, 0.2f, 0.4f, 0.35f, 12),
      Line(I::kLead, tune, 0.35f, -0.2f, 0.2f, 0.4f),
      Pattern(I::kPiano, ". . * - * -", 2, 63, 0.35f, 0.15f, 0.1f, 0.3f),
      Held(I::kPad, 60, 0.8f, 0.5f),
      Bass("0 - - - - -", 2, 36, 0.8f, 0.95f),
      Drums(I::kKick, "x...........", 0.4f),
      Drums(I::kShaker, "....o...o...", 0.5f, 0.25f, 0.3f),
  };
  // The echo here is a whole beat, 60 / 84 = 0.714 s, unlike the three sixteenths of the other
  // pieces, so repeats land on the waltz's beats.
  s.mix = Mix(0.714f, 0.33f, 0.4f, 0.45f, 0.41f);
  return s;
}

}  // namespace

const Song& GameSong(int index) {
  // The order is the index callers use, so a new piece goes in at its number and kGameSongs grows
  // with it. A count larger than the list would compile and leave empty default songs at the end.
  static const std::array<Song, kGameSongs> songs = {Menu(),  Meadow(), Beach(),
                                                     Candy(), Ice(),    Night()};
  // Clamping makes -1 give the menu and 9 give the last piece. The reference stays valid until the
  // program ends, which suits MakeSongClip, whose clip needs its song to outlive it.
  return songs[static_cast<size_t>(std::clamp(index, 0, kGameSongs - 1))];
}

}  // namespace qt
