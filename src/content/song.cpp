/*
 * Song text becomes synthesizer notes placed in sample frames, and those notes become a clip that
 * can loop. Chord bars are read first into a list of spans; then each part, by its kind, is
 * written as a melody line, held chords, a repeating pattern or drums. Writers count time in steps
 * and add notes through one NoteWriter, which converts steps to frames. Text that cannot be read
 * is reported if the caller gave a list, then skipped or replaced, so a song with mistakes still
 * yields notes. The synth builder puts the end of a previous pass before the first, so that the
 * start sounds like a continuation.
 */
#include "content/song.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string_view>

namespace qt {
namespace {

// Keep this even: the swing looks for the off-beat at exactly half of it.
constexpr int kStepsPerBeat = 4;

// Intervals are semitones above the root, with the root's own 0 first. Bass patterns take the
// second entry as the chord's third, so the order matters.
struct Chord {
  int root = 0;  // pitch class
  int bass = 0;  // pitch class of the lowest note
  std::vector<int> intervals;
};

// A span has no end of its own: its chord lasts until the next span starts, or to the end of the
// song. The list must stay in ascending order for ChordAt.
struct ChordSpan {
  int64_t startStep = 0;
  Chord chord;
};

// The tokens are views into `text`, which must outlive them. Bar lines separate tokens just as
// spaces do and are not checked against the metre.
std::vector<std::string_view> Tokens(std::string_view text) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '|')) ++i;
    size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '|') ++i;
    // Trailing spaces or bar lines bring the scan to the end with nothing read; this test keeps
    // them from adding an empty token.
    if (i > start) out.push_back(text.substr(start, i - start));
  }
  return out;
}

// One character per token, with spaces and bar lines dropped.
std::string Compact(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '|') out.push_back(c);
  return out;
}

// Accepts either case and sets `used` to the characters read, but only on success. Callers decide
// what may follow the letter and its accidental.
std::optional<int> PitchClass(std::string_view text, size_t& used) {
  static constexpr int kNatural[7] = {9, 11, 0, 2, 4, 5, 7};  // a to g
  if (text.empty()) return std::nullopt;
  char letter = static_cast<char>(text[0] | 0x20);
  if (letter < 'a' || letter > 'g') return std::nullopt;
  int pc = kNatural[letter - 'a'];
  used = 1;
  if (text.size() > 1 && text[1] == '#') {
    ++pc;
    used = 2;
  } else if (text.size() > 1 && text[1] == 'b') {
    // A b after the letter is always a flat: "b4" is B, "bb4" and "Bbm7" are B flat.
    --pc;
    used = 2;
  }
  // Wraps at both ends: "Cb" gives -1 and becomes 11, "B#" gives 12 and becomes 0.
  return (pc + 12) % 12;
}

// "c5", "f#4", "bb3" as a note number (60 = c4).
std::optional<int> ParseNote(std::string_view token) {
  size_t used = 0;
  std::optional<int> pc = PitchClass(token, used);
  if (!pc || used >= token.size()) return std::nullopt;
  std::string_view rest = token.substr(used);
  // The octave is required and is a single digit from 0 to 8, with nothing after it.
  if (rest.size() != 1 || rest[0] < '0' || rest[0] > '8') return std::nullopt;
  // For example, "a4" has pitch class 9, so 12 * 5 + 9 = 69.
  return 12 * (rest[0] - '0' + 1) + *pc;
}

// Splits a token into root, kind and optional bass: "Am7/G" gives root 9, kind "m7" and bass 7.
// The kind must match a table name exactly, and the empty name is the plain major chord.
std::optional<Chord> ParseChord(std::string_view token) {
  struct Kind {
    const char* name;
    std::vector<int> intervals;
  };
  static const Kind kKinds[] = {
      {"", {0, 4, 7}},           {"m", {0, 3, 7}},
      {"7", {0, 4, 7, 10}},      {"maj7", {0, 4, 7, 11}},
      {"m7", {0, 3, 7, 10}},     {"6", {0, 4, 7, 9}},
      {"m6", {0, 3, 7, 9}},      {"9", {0, 4, 7, 10, 14}},
      {"m9", {0, 3, 7, 10, 14}}, {"maj9", {0, 4, 7, 11, 14}},
      {"sus2", {0, 2, 7}},       {"sus4", {0, 5, 7}},
      {"7sus4", {0, 5, 7, 10}},  {"add9", {0, 4, 7, 14}},
      {"madd9", {0, 3, 7, 14}},  {"dim", {0, 3, 6}},
  };
  Chord chord;
  size_t used = 0;
  std::optional<int> root = PitchClass(token, used);
  // The root must be a capital, although PitchClass takes both cases. An empty token has already
  // failed by here, so token[0] exists.
  if (!root || (token[0] < 'A' || token[0] > 'G')) return std::nullopt;
  chord.root = chord.bass = *root;
  std::string_view rest = token.substr(used);
  size_t slash = rest.find('/');
  std::string_view kind = rest.substr(0, slash);
  if (slash != std::string_view::npos) {
    size_t bassUsed = 0;
    std::optional<int> bass = PitchClass(rest.substr(slash + 1), bassUsed);
    // The bass name must use up everything after the slash, so "C/Gm" is refused.
    if (!bass || bassUsed != rest.size() - slash - 1) return std::nullopt;
    chord.bass = *bass;
  }
  for (const Kind& k : kKinds) {
    if (kind == k.name) {
      chord.intervals = k.intervals;
      return chord;
    }
  }
  return std::nullopt;
}

// Chord tones as notes close around `center`, lowest first.
std::vector<int> CloseVoicing(const Chord& chord, int center) {
  std::vector<int> notes;
  for (int interval : chord.intervals) {
    int pc = (chord.root + interval) % 12;
    // Puts the tone in the twelve notes from center - 6 to center + 5. The second + 12 is needed
    // because C++ remainders can be negative. Around 60, a C chord's tones become 60, 64 and 55,
    // sorted to 55, 60, 64.
    int note = center - 6 + ((pc - (center - 6)) % 12 + 12) % 12;
    if (std::find(notes.begin(), notes.end(), note) == notes.end()) notes.push_back(note);
  }
  std::sort(notes.begin(), notes.end());
  return notes;
}

// Bass parts read the digit as a role: 0 the chord's lowest note, which a slash may change, 1 the
// fifth, 2 the octave, 3 the third, and others the fifth below the root. The root lies within the
// octave starting at `center`.
int PatternNote(const Chord& chord, int index, const SongPart& part) {
  if (part.bass) {
    int root = part.center + ((chord.root - part.center) % 12 + 12) % 12;
    int third = chord.intervals.size() > 1 ? chord.intervals[1] : 4;
    switch (index) {
      case 0:
        return part.center + ((chord.bass - part.center) % 12 + 12) % 12;
      case 1:
        return root + 7;
      case 2:
        return root + 12;
      case 3:
        return root + third;
      default:
        return root - 5;
    }
  }
  std::vector<int> tones = CloseVoicing(chord, part.center);
  auto n = static_cast<int>(tones.size());
  // Digits beyond the chord's tones climb by octaves: with 55, 60, 64, index 4 is 60 + 12 = 72.
  return tones[static_cast<size_t>(index % n)] + 12 * (index / n);
}

// Small, repeatable differences between hits, from the song's seed and the note's place.
uint32_t Hash(uint32_t a, uint32_t b) {
  uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  // The result is never zero.
  return h ? h : 1;
}

// Holds references to the song and the output list, so both must outlive it.
class NoteWriter {
 public:
  NoteWriter(const Song& song, std::vector<SynthNote>& out) : song_(song), out_(out) {
    framesPerStep_ = kSynthRate * 60.0 / (static_cast<double>(song.tempo) * kStepsPerBeat);
  }

  // Moves only a whole step in the middle of a beat: with swing 0.2, step 2 lands at 2.4 and step
  // 6 at 6.4, while steps 3 and 4 stay put.
  int64_t FrameOf(double step) const {
    double whole = std::floor(step);
    double at = step;
    // Off-beat eighths come late by the swing.
    if (step == whole && static_cast<int64_t>(whole) % kStepsPerBeat == kStepsPerBeat / 2)
      at += song_.swing * (kStepsPerBeat / 2);
    // Rounding from the absolute position, not adding up rounded step lengths, keeps long songs
    // from drifting.
    return static_cast<int64_t>(std::llround(at * framesPerStep_));
  }

  // Hits are never quite the same: within 5% either way.
  float Jitter(uint32_t salt) const {
    return 1 + 0.1f * (static_cast<float>(Hash(song_.seed, salt) % 1000) / 1000.0f - 0.5f);
  }

  // Louder on the bar's first beat, a little softer off the beat.
  float Accent(double step, uint32_t salt) const {
    auto s = static_cast<int64_t>(step);
    int64_t inBar = s % (kStepsPerBeat * song_.beatsPerBar);
    // In a bar of four beats, steps 0 and 16 get 1.0, steps 4, 8 and 12 get 0.9, and those between
    // get 0.8.
    float accent = inBar == 0 ? 1.0f : (s % kStepsPerBeat == 0 ? 0.9f : 0.8f);
    return accent * Jitter(salt);
  }

  // A positive `frequency` overrides both `note` and the part's transpose; drums use this.
  void Add(const SongPart& part, Instrument instrument, double startStep, double endStep, int note,
           float velocity, float frequency = 0) {
    SynthNote n;
    n.start = FrameOf(startStep);
    // Both ends go through FrameOf, so a note that stops on a swung step meets the next note's
    // start exactly. Even an empty span lasts one frame.
    n.length = std::max<int64_t>(1, FrameOf(endStep) - n.start);
    n.instrument = instrument;
    n.frequency =
        frequency > 0 ? frequency : NoteFrequency(static_cast<float>(note + part.transpose));
    n.velocity = velocity * part.gain;
    n.pan = part.pan;
    n.echo = part.echo;
    n.reverb = part.reverb;
    // The seed comes from the note's place in the list, so reordering parts or inserting notes
    // changes the seeds of the notes after them.
    n.seed = Hash(song_.seed ^ 0xA511E9B3u, static_cast<uint32_t>(out_.size()));
    out_.push_back(n);
  }

  // A strum spreads the chord's notes a few milliseconds apart, lowest first.
  void Strum(const SongPart& part, double startStep, double endStep, const std::vector<int>& notes,
             float velocity) {
    // Twelve milliseconds expressed in steps, so the spread sounds the same at any tempo. At tempo
    // 120 there are 8 steps a second, which makes it 0.096 of a step.
    double spread = 0.012 * kSynthRate / framesPerStep_;
    for (size_t i = 0; i < notes.size(); ++i) {
      double at = startStep + spread * static_cast<double>(i);
      // Each note lasts at least half a step from its own start, even if the part's hold would end
      // it sooner. Each higher note is softer by another 6% of the strum's velocity.
      Add(part, part.instrument, at, std::max(at + 0.5, endStep), notes[i],
          velocity * (1 - 0.06f * static_cast<float>(i)));
    }
  }

 private:
  const Song& song_;
  std::vector<SynthNote>& out_;
  double framesPerStep_ = 0;
};

int64_t StepsPerBar(const Song& song) { return int64_t{kStepsPerBeat} * song.beatsPerBar; }
int64_t TotalSteps(const Song& song) { return StepsPerBar(song) * song.bars; }

// Each token is one bar, and commas divide it evenly among several chords. A wrong number of bars
// is reported but the spans are built all the same. The result is never empty, which ChordAt
// relies on.
std::vector<ChordSpan> ReadChords(const Song& song, std::vector<std::string>* problems) {
  std::vector<ChordSpan> spans;
  std::vector<std::string_view> bars = Tokens(song.chords);
  if (static_cast<int>(bars.size()) != song.bars && problems)
    problems->push_back(std::string(song.name) + ": " + std::to_string(bars.size()) +
                        " bars of chords for " + std::to_string(song.bars) + " bars");
  for (size_t b = 0; b < bars.size(); ++b) {
    std::vector<std::string_view> parts;
    std::string_view bar = bars[b];
    size_t from = 0;
    while (true) {
      size_t comma = bar.find(',', from);
      parts.push_back(bar.substr(from, comma == std::string_view::npos ? comma : comma - from));
      if (comma == std::string_view::npos) break;
      from = comma + 1;
    }
    for (size_t p = 0; p < parts.size(); ++p) {
      std::optional<Chord> chord = ParseChord(parts[p]);
      if (!chord) {
        if (problems)
          problems->push_back(std::string(song.name) + ": chord " + std::string(parts[p]));
        // An unreadable chord becomes C major rather than being dropped, so the other chords in
        // the bar keep their places.
        chord = ParseChord("C");
      }
      // Multiplying before dividing spreads the remainder: three chords in a 16-step bar start at
      // steps 0, 5 and 10.
      int64_t step =
          static_cast<int64_t>(b) * StepsPerBar(song) +
          StepsPerBar(song) * static_cast<int64_t>(p) / static_cast<int64_t>(parts.size());
      spans.push_back({step, *chord});
    }
  }
  if (spans.empty()) spans.push_back({0, *ParseChord("C")});
  return spans;
}

// Returns a reference into `spans`, which must stay unchanged while it is in use.
const Chord& ChordAt(const std::vector<ChordSpan>& spans, double step) {
  const ChordSpan* found = &spans.front();
  for (const ChordSpan& s : spans)
    if (static_cast<double>(s.startStep) <= step) found = &s;
  return found->chord;
}

void Problem(std::vector<std::string>* problems, const Song& song, const SongPart& part,
             const std::string& what) {
  if (problems)
    problems->push_back(std::string(song.name) + ": " + what + " in \"" + part.text + "\"");
}

// A note lasts through the "-" tokens that follow it, and "." is silence. A line is written once,
// not repeated, so a length that differs from the song's is reported.
void WriteLine(const Song& song, const SongPart& part, NoteWriter& writer,
               std::vector<std::string>* problems) {
  std::vector<std::string_view> tokens = Tokens(part.text);
  int64_t steps = static_cast<int64_t>(tokens.size()) * part.stepsPerToken;
  if (steps != TotalSteps(song))
    Problem(problems, song, part, "a line of " + std::to_string(steps) + " steps");
  for (size_t i = 0; i < tokens.size(); ++i) {
    // A "-" met here was already counted by the note before it, or follows a rest or an unreadable
    // token and stays silent.
    if (tokens[i] == "-" || tokens[i] == ".") continue;
    std::optional<int> note = ParseNote(tokens[i]);
    if (!note) {
      Problem(problems, song, part, "note " + std::string(tokens[i]));
      continue;
    }
    // With two steps per token, "c5 - - ." ends at token 3 and sounds from step 0 to step 6.
    size_t end = i + 1;
    while (end < tokens.size() && tokens[end] == "-") ++end;
    double start = static_cast<double>(i * static_cast<size_t>(part.stepsPerToken));
    double stop = static_cast<double>(end * static_cast<size_t>(part.stepsPerToken));
    writer.Add(part, part.instrument, start, stop, *note,
               writer.Accent(start, static_cast<uint32_t>(i)));
  }
}

// The progression's chords held, each tone kept sounding into the next chord that shares it.
void WriteChords(const Song& song, const SongPart& part, const std::vector<ChordSpan>& spans,
                 NoteWriter& writer) {
  // `start` is where the tone was first struck, which may be several chords back.
  struct Held {
    int note;
    int64_t start;
  };
  std::vector<Held> held;
  // A tone is written only when released, because its length is not known before.
  auto release = [&](const Held& h, int64_t end) {
    writer.Add(part, part.instrument, static_cast<double>(h.start), static_cast<double>(end),
               h.note, 1);
  };
  for (size_t s = 0; s < spans.size(); ++s) {
    std::vector<int> tones = CloseVoicing(spans[s].chord, part.center);
    // From C to Am around 60, the tones 55, 60, 64 become 57, 60, 64: 60 and 64 sound on, 55 is
    // released and 57 struck. A repeated chord is therefore not struck again.
    std::vector<Held> next;
    for (const Held& h : held) {
      if (std::find(tones.begin(), tones.end(), h.note) != tones.end()) {
        next.push_back(h);
      } else {
        release(h, spans[s].startStep);
      }
    }
    for (int t : tones) {
      bool kept = std::any_of(next.begin(), next.end(), [&](const Held& h) { return h.note == t; });
      if (!kept) next.push_back({t, spans[s].startStep});
    }
    held = std::move(next);
  }
  // Everything ends with the pass, so the loop's start strikes its chord afresh.
  for (const Held& h : held) release(h, TotalSteps(song));
}

// How many tokens of `tokens`, repeated, fill the song; a pattern that does not divide the song
// evenly is reported.
size_t PatternTokens(const Song& song, const SongPart& part, const std::string& tokens,
                     std::vector<std::string>* problems) {
  // `tokens` must not be empty, since its length is a divisor below; both callers return early in
  // that case.
  int64_t patternSteps = static_cast<int64_t>(tokens.size()) * part.stepsPerToken;
  if (TotalSteps(song) % patternSteps != 0)
    Problem(problems, song, part, "a pattern of " + std::to_string(patternSteps) + " steps");
  // The count covers the whole song, so a pattern that does not fit evenly is cut off in its last
  // repeat.
  return static_cast<size_t>(TotalSteps(song) / part.stepsPerToken);
}

void WritePattern(const Song& song, const SongPart& part, const std::vector<ChordSpan>& spans,
                  NoteWriter& writer, std::vector<std::string>* problems) {
  std::string tokens = Compact(part.text);
  if (tokens.empty()) return;
  size_t count = PatternTokens(song, part, tokens, problems);
  for (size_t i = 0; i < count; ++i) {
    char c = tokens[i % tokens.size()];
    if (c == '-' || c == '.') continue;
    if (c != '*' && (c < '0' || c > '9')) {
      // Reported in the first repeat only, so one bad token does not fill the list.
      if (i < tokens.size()) Problem(problems, song, part, std::string("token ") + c);
      continue;
    }
    // The search runs on into the next repeat, so a pattern that begins with "-" prolongs the last
    // note of the repeat before. It stops at the song's end.
    size_t end = i + 1;
    while (end < count && tokens[end % tokens.size()] == '-') ++end;
    double start = static_cast<double>(i * static_cast<size_t>(part.stepsPerToken));
    // `hold` scales the written length: two tokens of two steps with a hold of 0.5 sound for 2
    // steps instead of 4.
    double stop = start + (static_cast<double>(end - i) * part.stepsPerToken) * part.hold;
    // The chord is the one at the note's start; a note held across a chord change keeps its pitch.
    const Chord& chord = ChordAt(spans, start);
    // The added number keeps this jitter apart from that of a melody line's token at the same
    // index.
    float velocity = writer.Accent(start, static_cast<uint32_t>(i) + 7919u);
    if (c == '*') {
      writer.Strum(part, start, stop, CloseVoicing(chord, part.center), velocity);
    } else {
      writer.Add(part, part.instrument, start, stop, PatternNote(chord, c - '0', part), velocity);
    }
  }
}

void WriteDrums(const Song& song, const SongPart& part, NoteWriter& writer,
                std::vector<std::string>* problems) {
  std::string tokens = Compact(part.text);
  if (tokens.empty()) return;
  size_t count = PatternTokens(song, part, tokens, problems);
  for (size_t i = 0; i < count; ++i) {
    char c = tokens[i % tokens.size()];
    // Velocity 0 marks both a rest and an unknown character; only the unknown one is reported.
    // There is no "-" here, as a hit cannot be prolonged.
    float velocity = c == 'X' ? 1.0f : c == 'x' ? 0.7f : c == 'o' ? 0.42f : 0.0f;
    if (velocity == 0) {
      if (c != '.' && i < tokens.size()) Problem(problems, song, part, std::string("hit ") + c);
      continue;
    }
    double start = static_cast<double>(i * static_cast<size_t>(part.stepsPerToken));
    float pitch = part.frequency;
    if (pitch <= 0) pitch = part.instrument == Instrument::kConga ? 210.0f : 880.0f;
    // The pitch is always positive by now, so the note number 69 has no effect. A hit lasts one
    // token, and its loudness comes from its letter and the jitter, without the bar's accent.
    writer.Add(part, part.instrument, start, start + part.stepsPerToken, 69,
               velocity * writer.Jitter(static_cast<uint32_t>(i) + 104729u), pitch);
  }
}

}  // namespace

// Uses NoteWriter's step length and rounds once, so a tone released at the song's last step ends
// exactly on the loop point. Change both formulas together.
int64_t SongFrames(const Song& song) {
  double framesPerStep = kSynthRate * 60.0 / (static_cast<double>(song.tempo) * kStepsPerBeat);
  return static_cast<int64_t>(std::llround(static_cast<double>(TotalSteps(song)) * framesPerStep));
}

// Notes come out part by part, not in order of time, with frames counted from the start of the
// pass.
std::vector<SynthNote> SongNotes(const Song& song, std::vector<std::string>* problems) {
  std::vector<SynthNote> notes;
  NoteWriter writer(song, notes);
  std::vector<ChordSpan> spans = ReadChords(song, problems);
  for (const SongPart& part : song.parts) {
    switch (part.kind) {
      case SongPart::Kind::kLine:
        WriteLine(song, part, writer, problems);
        break;
      case SongPart::Kind::kChords:
        WriteChords(song, part, spans, writer);
        break;
      case SongPart::Kind::kPattern:
        WritePattern(song, part, spans, writer, problems);
        break;
      case SongPart::Kind::kDrums:
        WriteDrums(song, part, writer, problems);
        break;
    }
  }
  return notes;
}

// Returns a synth standing at frame 0 of the pass, with the tail of a previous pass already
// sounding. `passesAfter` adds that many further copies behind the first.
std::unique_ptr<Synth> MakeSongSynth(const Song& song, int passesAfter) {
  const int64_t frames = SongFrames(song);
  std::vector<SynthNote> pass = SongNotes(song);
  // The pass before this one, from a little before its end: its notes ring on into the start,
  // and rendering it first leaves the echo and the room much as they are at the end. The
  // warm-up lasts until the echo has faded to -40 dB (a second and a half at least, for the
  // room); notes of the pass still sounding by then are moved on, unheard, from their start.
  float echoFade = song.mix.echoFeedback > 0 && song.mix.echoFeedback < 1
                       ? song.mix.echoSeconds * std::log(0.01f) / std::log(song.mix.echoFeedback)
                       : 0.0f;
  // With echoes 0.4 s apart and feedback 0.5, the fade takes about 2.7 s. Slower fades are cut at
  // 3 s to bound the work.
  const auto warmUp = static_cast<int64_t>(std::clamp(echoFade, 1.5f, 3.0f) * kSynthRate);
  int64_t startFrame = -warmUp;
  std::vector<SynthNote> notes = pass;
  for (SynthNote note : pass) {
    note.start -= frames;
    // Notes of the previous pass that have died away before the warm-up begins are left out.
    if (note.start + SoundingFrames(note) <= -warmUp) continue;
    startFrame = std::min(startFrame, note.start);
    notes.push_back(note);
  }
  for (int p = 1; p <= passesAfter; ++p) {
    for (SynthNote note : pass) {
      note.start += p * frames;
      notes.push_back(note);
    }
  }
  auto synth = std::make_unique<Synth>(std::move(notes), song.mix, startFrame);
  // Advance covers startFrame to -warmUp and Skip covers the rest up to 0. The two lengths must
  // add up to -startFrame, or the clip would begin off the beat.
  synth->Advance(-warmUp - startFrame);
  synth->Skip(warmUp);
  return synth;
}

AudioClipPtr MakeSongClip(const Song& song) {
  // The synthesizer is built on the first request for samples, so that a track never played
  // costs nothing but this object.
  auto synth = std::make_shared<std::unique_ptr<Synth>>();
  // Only the address is kept, so the song must live as long as the clip can ask for samples.
  const Song* source = &song;
  return AudioClip::FromGenerator(source->name, 2, kSynthRate, SongFrames(song),
                                  [synth, source](float* out, int64_t frames) {
                                    // Later requests carry on from where the last one stopped, as
                                    // copies of this function share the one synth.
                                    if (!*synth) *synth = MakeSongSynth(*source);
                                    (*synth)->Render(out, frames);
                                  });
}

}  // namespace qt
