/*
 * Renders the game's effects and songs, writes each as a WAV file and prints a line of
 * measurements for it. SoundsCommand handles the effects first, then the songs: each clip goes to
 * WriteWav and, once written, to Report, which adds the levels found by Measure. Effects are
 * judged by how loud their last frame is, songs by SeamError, which compares the clip's start with
 * the synth played on past the song's end. The first file that cannot be written ends the command
 * with 1.
 */
#include "app/sounds_command.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "content/effects.h"
#include "content/song.h"
#include "content/songs.h"
#include "content/synth.h"

namespace qt {
namespace {

// WAV numbers are little-endian, so the low byte goes first: 0x1234 is written as 34 12.
void Put16(std::ofstream& out, uint32_t v) {
  const char bytes[2] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
  out.write(bytes, 2);
}

void Put32(std::ofstream& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// 16-bit PCM, as the clip would reach the device.
bool WriteWav(const std::filesystem::path& path, const AudioClip& clip) {
  std::ofstream out(path, std::ios::binary);
  if (!out) return false;
  const auto channels = static_cast<uint32_t>(clip.Channels());
  const auto rate = static_cast<uint32_t>(clip.SampleRate());
  // Two bytes a sample: one second of stereo at 44100 Hz is 44100 * 2 * 2 = 176400 bytes.
  const auto bytes = static_cast<uint32_t>(clip.Frames()) * channels * 2;
  out.write("RIFF", 4);
  // The size field leaves out itself and the four letters before it: 4 bytes of WAVE, 24 of the
  // format chunk and 8 of the data chunk's header make 36.
  Put32(out, 36 + bytes);
  out.write("WAVEfmt ", 8);
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, channels);
  Put32(out, rate);
  Put32(out, rate * channels * 2);
  Put16(out, channels * 2);
  Put16(out, 16);
  out.write("data", 4);
  Put32(out, bytes);
  for (int64_t f = 0; f < clip.Frames(); ++f) {
    for (int c = 0; c < clip.Channels(); ++c) {
      // Clamp before scaling: a sample of 1.5 would become about 49150, which does not fit in a
      // signed 16-bit value and would wrap to a negative one.
      float v = std::clamp(clip.Sample(f, c), -1.0f, 1.0f) * 32767.0f;
      Put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v))));
    }
  }
  return static_cast<bool>(out);
}

struct Stats {
  float peak = 0;
  double rms = 0;
};

Stats Measure(const AudioClip& clip) {
  Stats s;
  double sum = 0;
  for (int64_t f = 0; f < clip.Frames(); ++f) {
    for (int c = 0; c < clip.Channels(); ++c) {
      float v = clip.Sample(f, c);
      s.peak = std::max(s.peak, std::fabs(v));
      sum += double(v) * v;
    }
  }
  // The mean square runs over the channels together; for an empty clip the divisor is 1, so the
  // level is 0 and not NaN.
  s.rms = std::sqrt(sum / double(std::max<int64_t>(1, clip.Frames() * clip.Channels())));
  return s;
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// How far the loop's start is from what the music would play next after its end: the piece
// played on into its next pass, against the clip's first half second.
float SeamError(const Song& song, const AudioClip& clip) {
  std::unique_ptr<Synth> synth = MakeSongSynth(song, 1);
  synth->Skip(SongFrames(song));
  const int64_t frames = kSynthRate / 2;
  std::vector<float> after(static_cast<size_t>(frames * 2));
  synth->Render(after.data(), frames);
  float worst = 0;
  for (int64_t f = 0; f < frames; ++f)
    for (int c = 0; c < 2; ++c)
      worst = std::max(worst, std::fabs(clip.Sample(f, c) - after[static_cast<size_t>(f * 2 + c)]));
  return worst;
}

// `ms` is how long a track took to make (effects are timed together); `last` is the seam
// error of a track, or the loudest sample of an effect's last frame.
void Report(const AudioClip& clip, const std::string& file, double ms, const char* lastName,
            float last) {
  Stats s = Measure(clip);
  // A negative `ms` leaves the time column blank. Cutting to six characters turns 12.345678 into
  // 12.345.
  std::string made = ms >= 0 ? "made in " + std::to_string(ms).substr(0, 6) + " ms" : "";
  std::printf("%-13s %6.2f s  %-18s peak %.3f  rms %.4f  %s %.5f\n", file.c_str(), clip.Length(),
              made.c_str(), s.peak, s.rms, lastName, last);
}

}  // namespace

int SoundsCommand(int argc, char** argv) {
  std::string folder;
  CommandLine line("sounds", "Writes every sound effect and music track as a WAV file into DIR.");
  line.Argument("DIR", folder, "where the files go (made if missing)");
  if (int status = 0; !line.Read(argc, argv, status)) return status;
  std::filesystem::path dir = folder;
  std::error_code error;
  // The error code keeps a failure from throwing; a missing folder then shows when the first file
  // cannot be opened.
  std::filesystem::create_directories(dir, error);

  auto start = std::chrono::steady_clock::now();
  std::vector<AudioClipPtr> effects;
  // Null clips are kept in the list so that a clip's place stays its id.
  for (int id = 0; id < kSoundEffects; ++id) effects.push_back(MakeSoundEffect(id));
  std::printf("effects made in %.2f ms\n", MillisecondsSince(start));
  for (int id = 0; id < kSoundEffects; ++id) {
    if (!effects[static_cast<size_t>(id)]) continue;
    std::string file = "effect" + std::to_string(id) + ".wav";
    const AudioClip& clip = *effects[static_cast<size_t>(id)];
    if (!WriteWav(dir / file, clip)) {
      std::fprintf(stderr, "quarterturn sounds: cannot write %s\n", (dir / file).c_str());
      return 1;
    }
    // Both channels of the last frame are read, so the clip needs at least one frame and a second
    // channel.
    float end = std::max(std::fabs(clip.Sample(clip.Frames() - 1, 0)),
                         std::fabs(clip.Sample(clip.Frames() - 1, 1)));
    Report(clip, file, -1, "last frame", end);
  }

  for (int track = 0; track < kGameSongs; ++track) {
    AudioClipPtr clip = MakeSongClip(GameSong(track));
    start = std::chrono::steady_clock::now();
    // Only Prepare is timed; the clock starts after MakeSongClip has returned.
    clip->Prepare();
    double ms = MillisecondsSince(start);
    std::string file = "music" + std::to_string(track) + ".wav";
    if (!WriteWav(dir / file, *clip)) {
      std::fprintf(stderr, "quarterturn sounds: cannot write %s\n", (dir / file).c_str());
      return 1;
    }
    Report(*clip, file, ms, "seam error", SeamError(GameSong(track), *clip));
  }
  return 0;
}

}  // namespace qt
