// How close a bank imported from a SoundFont sounds to FluidSynth playing the
// font: every program's key 60 at velocity 100, held 2 s, then its release,
// in a song of 120 beats a minute; both renderings (44100 Hz, 32 voices,
// linear interpolation, reverb and chorus off) scaled to the same peak; per
// program, whether our level every 100 ms stays within 6 dB of FluidSynth's
// wherever FluidSynth is above -40 dBFS, and whether ours has a sample-to-
// sample jump above 8000 that FluidSynth's has not within 10 ms.
//
// bench_soundfont_tones [--bank BANK.ins] [--show PROGRAM ...] [FONT.sf2]
//     BANK.ins: compare a bank built elsewhere (say, by an older insbuild);
//     --show prints both levels of a program every 100 ms
// bench_soundfont_tones --reference OUT.txt PROGRAM... [FONT.sf2]
//     writes FluidSynth's levels of those programs for the test that runs
//     without FluidSynth

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/stackheap.h"
#include "insbuild/sf2_import.h"
#include "insbuild/tone_compare.h"
#include "insbuild/wav_reader.h"
#include "lib/ins_writer.h"
#include "lib/read_bytes.h"
#include "lib/write_bytes.h"

namespace {

const char* FLUID_COMMAND =
    "fluidsynth -n -i -q -R 0 -C 0 -r 44100 -o synth.polyphony=32 -f interp.cfg -T wav -F peer.wav ";

bool RenderPeer(const std::string& font, std::vector<int16_t>* stereo) {
  if (std::system("command -v fluidsynth > /dev/null 2>&1") != 0) return false;
  std::string error;
  // "interp 1": linear interpolation, as our mixer's.
  if (!WriteBytes("interp.cfg", {'i', 'n', 't', 'e', 'r', 'p', ' ', '1', '\n'}, &error)) return false;
  if (std::system((FLUID_COMMAND + ("'" + font + "' tour.mid > /dev/null 2>&1")).c_str()) != 0) return false;
  WavSound sound;
  if (!ReadWav("peer.wav", &sound, &error) || sound.bits != 16 || sound.channels != 2) return false;
  stereo->resize(sound.data.size() / 2);
  for (size_t i = 0; i < stereo->size(); i++)
    (*stereo)[i] = int16_t(sound.data[2 * i] | sound.data[2 * i + 1] << 8);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string font = "/usr/share/sounds/sf2/TimGM6mb.sf2", bankPath, reference;
  std::vector<int> programs, show;
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    if (arg == "--bank" && i + 1 < argc) {
      bankPath = argv[++i];
    } else if (arg == "--reference" && i + 1 < argc) {
      reference = argv[++i];
      for (; i + 1 < argc && std::isdigit(static_cast<unsigned char>(argv[i + 1][0])); i++)
        programs.push_back(std::atoi(argv[i + 1]));
    } else if (arg == "--show" && i + 1 < argc) {
      show.push_back(std::atoi(argv[++i]));
    } else {
      font = arg;
    }
  }
  if (programs.empty())
    for (int p = 0; p < 128; p++) programs.push_back(p);
  char* cwd = getcwd(nullptr, 0);
  for (std::string* path : {&font, &bankPath, &reference})
    if (!path->empty() && (*path)[0] != '/') *path = std::string(cwd ? cwd : ".") + "/" + *path;
  std::free(cwd);
  std::vector<uint8_t> fontBytes;
  if (!ReadBytes(font, &fontBytes)) {
    std::printf("bench_soundfont_tones: %s not found; nothing measured\n", font.c_str());
    return 0;
  }
  std::string error;
  std::vector<uint8_t> bank;
  if (!bankPath.empty()) {
    if (!ReadBytes(bankPath, &bank)) {
      std::fprintf(stderr, "bench_soundfont_tones: %s cannot be read\n", bankPath.c_str());
      return 1;
    }
  } else if (reference.empty()) {
    Sf2ImportOptions options;
    options.programs = programs;
    std::vector<InsInstrumentData> instruments;
    if (!ImportSoundFont(font, options, &instruments, &error)) {
      std::fprintf(stderr, "bench_soundfont_tones: %s: %s\n", font.c_str(), error.c_str());
      return 1;
    }
    bank = InsEncodeBank(instruments);
  }
  // The file layer takes short names: work in a folder of our own.
  char folder[] = "/tmp/bench_tonesXXXXXX";
  if (!mkdtemp(folder) || chdir(folder) != 0) return 1;
  if (!WriteBytes("tour.mid", ToneTourSong(programs), &error) ||
      (!bank.empty() && !WriteBytes("bank.ins", bank, &error))) {
    std::fprintf(stderr, "bench_soundfont_tones: %s\n", error.c_str());
    return 1;
  }
  const double seconds = double(programs.size()) * TONE_SPACING_SECONDS;
  std::vector<int16_t> peer, ours;
  const bool havePeer = RenderPeer(font, &peer);
  int status = 0;
  if (!reference.empty()) {
    if (!havePeer) {
      std::fprintf(stderr, "bench_soundfont_tones: FluidSynth is needed for --reference\n");
      status = 1;
    } else {
      std::string text = "# FluidSynth 2.3.1 on " + font.substr(font.rfind('/') + 1) +
                         ": per program, dB below the peak every 100 ms, then its 5 ms bins with jumps\n" +
                         ToneLevelsText(programs, MeasureTones(peer, programs.size()));
      if (!WriteBytes(reference, std::vector<uint8_t>(text.begin(), text.end()), &error)) {
        std::fprintf(stderr, "bench_soundfont_tones: %s\n", error.c_str());
        status = 1;
      } else {
        std::printf("written: %s\n", reference.c_str());
      }
    }
  } else if (!havePeer) {
    std::printf("bench_soundfont_tones: fluidsynth not installed (or failed); nothing compared\n");
  } else {
    StackHeapInit(STACK_HEAP_SIZE);
    if (!RenderSong({"tour.mid", "bank.ins", seconds + 1, TONE_TEMPO}, &ours, &error)) {
      std::fprintf(stderr, "bench_soundfont_tones: %s\n", error.c_str());
      status = 1;
    } else {
      const ToneLevels a = MeasureTones(ours, programs.size()), b = MeasureTones(peer, programs.size());
      int levels = 0, jumps = 0, both = 0;
      std::printf("bank %s, font %s\n", bankPath.empty() ? "imported now" : bankPath.c_str(), font.c_str());
      std::printf("program: level (worst difference, where) / stray jumps\n");
      for (size_t t = 0; t < programs.size(); t++) {
        const ToneVerdict v = CompareTone(a, b, t);
        levels += v.levels;
        jumps += v.jumps;
        both += v.levels && v.jumps;
        const double loudest = *std::max_element(a.decibels[t].begin(), a.decibels[t].end());
        const double peerLoudest = *std::max_element(b.decibels[t].begin(), b.decibels[t].end());
        std::printf("%3d: %-4s %+6.1f dB at %.1f s / %-4s %d (loudest 100 ms %.1f dB, FluidSynth's %.1f)\n",
                    programs[t], v.levels ? "ok" : "OFF", v.worstDecibels, v.worstSecond,
                    v.jumps ? "ok" : "JUMP", v.strayJumps, loudest, peerLoudest);
      }
      for (int program : show) {
        auto it = std::find(programs.begin(), programs.end(), program);
        if (it == programs.end()) continue;
        const size_t t = size_t(it - programs.begin());
        for (const ToneLevels* levels : {&a, &b}) {
          std::printf("%3d %s:", program, levels == &a ? "ours" : "peer");
          for (double db : levels->decibels[t]) std::printf(" %.0f", db);
          std::printf("\n");
        }
      }
      for (const auto& [name, values] : {std::pair{"ours", &ours}, std::pair{"FluidSynth's", &peer}}) {
        size_t at = 0;
        for (size_t k = 0; k < values->size(); k++)
          if (std::abs((*values)[k]) > std::abs((*values)[at])) at = k;
        const double second = double(at / 2) / TONE_RATE;
        std::printf("%s peak: %d, program %d at %.3f s of its tone\n", name, std::abs((*values)[at]),
                    programs[size_t(second / TONE_SPACING_SECONDS)], std::fmod(second, TONE_SPACING_SECONDS));
      }
      std::printf("within 6 dB: %d of %zu; without stray jumps: %d; both: %d\n", levels, programs.size(),
                  jumps, both);
    }
  }
  for (const char* name : {"tour.mid", "bank.ins", "peer.wav", "interp.cfg"}) std::remove(name);
  if (chdir("/") == 0) rmdir(folder);
  return status;
}
