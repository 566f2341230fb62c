// A piece of looping music written as text: a chord progression and parts that follow it, each
// a line of notes, the progression's chords held, a chord pattern or a drum pattern.
//
// The grid is a sixteenth note. Text tokens:
//   line     "e5 - g5 . f#4"  a note per token (name, sharp # or flat b, octave); - holds the
//                             note before for one more token; . rests
//   pattern  "0-2.*"          a digit picks a tone of the chord sounding at that moment (see
//                             SongPart::bass), * strums every tone of it, - holds, . rests
//   drums    "X.x.o"          a hit, accented X, normal x or soft o; . rests
// Spaces and bar lines | are for the reader. Patterns and drums repeat through the piece.
// Chords: one token per bar, "F,G" for two in one bar; a root (C, F#, Bb), a kind (m, 7, maj7,
// m7, 6, m6, 9, m9, maj9, sus2, sus4, 7sus4, add9, madd9, dim) and an optional /bass note.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "content/synth.h"
#include "engine/audio.h"

namespace qt {

struct SongPart {
  enum class Kind : uint8_t { kLine, kChords, kPattern, kDrums };
  Kind kind = Kind::kLine;
  Instrument instrument = Instrument::kPiano;
  const char* text = "";
  int stepsPerToken = 2;  // sixteenths per token: 2 makes each token an eighth note
  float gain = 1;
  float pan = 0;
  float echo = 0;
  float reverb = 0;
  // Chords and patterns: chord tones are laid out close together around this note (a note
  // number, 60 = middle C). With `bass`, a pattern's digits pick instead the root in the octave
  // from this note up (0), its fifth (1), octave (2), third (3) and the fifth below (4).
  int center = 60;
  bool bass = false;
  int transpose = 0;    // semitones added to a line
  float frequency = 0;  // drums: pitch of wood and conga hits, in Hz
  float hold = 1;       // share of a pattern token that its note is held
};

struct Song {
  const char* name = "";
  float tempo = 100;  // beats (quarter notes) per minute
  int beatsPerBar = 4;
  int bars = 8;
  float swing = 0;  // share of an eighth note by which off-beat eighths come late
  const char* chords = "";
  std::vector<SongPart> parts{};
  SynthMix mix{};
  uint32_t seed = 1;
};

// Length of one pass, in frames at kSynthRate.
int64_t SongFrames(const Song& song);
// The notes of one pass, from frame 0. Text that does not read as notes, chords or hits, and
// lines or patterns that do not fit the piece's length, are reported in `problems`.
std::vector<SynthNote> SongNotes(const Song& song, std::vector<std::string>* problems = nullptr);
// The synthesizer that plays the piece from the start of a pass, its echo and room already
// warm from the end of the pass before; `passesAfter` further passes follow the first.
std::unique_ptr<Synth> MakeSongSynth(const Song& song, int passesAfter = 0);
// A stereo clip of one pass that loops without a seam: the notes still sounding at the end
// sound again at the start, and the echo and room are already warm there. `song` must outlive
// the clip; its samples are made as the clip is first played.
AudioClipPtr MakeSongClip(const Song& song);

}  // namespace qt
