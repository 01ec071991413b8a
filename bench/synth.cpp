// Seconds of a real MIDI song rendered per second of CPU: our sequencer and
// synthesizer on the offline device with a bank imported from TimGM6mb,
// beside FluidSynth and TiMidity++ rendering the same song with the same
// SoundFont (each skipped when it is not installed).
//
// bench_synth [SONG.mid [FONT.sf2]]   (default: MainTheme.mid of the test data)

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/stackheap.h"
#include "insbuild/sf2_import.h"
#include "lib/ins_writer.h"
#include "lib/read_bytes.h"
#include "lib/write_bytes.h"
#include "midiconv/midi_merge.h"
#include "platform/soundkit.h"
#include "sound/ins_bank.h"
#include "sound/midi_track.h"
#include "sound/sequencer.h"
#include "sound/sound.h"

namespace {

std::vector<uint8_t> ReadWhole(const std::string& path) {
  std::vector<uint8_t> bytes;
  ReadBytes(path, &bytes);
  return bytes;
}

double ProcessCpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

double ChildrenCpuSeconds() {
  rusage usage;
  getrusage(RUSAGE_CHILDREN, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// The programs the song asks for (0 for channels that never change it).
std::vector<int> SongPrograms(const std::vector<uint8_t>& format0) {
  std::set<int> programs = {0};
  MidiTrackCursor cursor = MidiTrackStart(format0.data() + 22, int32_t(format0.size() - 22));
  int32_t delta;
  MidiEvent e;
  while (MidiReadVarLen(cursor, &delta) && MidiReadEvent(cursor, &e))
    if ((e.status & 0xF0) == MIDI_PROGRAM && (e.status & 15) != MIDI_DRUM_CHANNEL) programs.insert(e.data1);
  return std::vector<int>(programs.begin(), programs.end());
}

// Renders the loaded song to the end (plus two seconds of tails); audio seconds.
double RenderOurs(double* cpu) {
  MidiSong song{};
  if (LoadMidiSong(&song, "song.mid") != MIDI_LOAD_OK || !LoadInsBank("bank.ins")) return -1;
  StartMidiSong(&song);
  const int32_t block = SOUNDKIT_MIX_RATE / 50;
  int64_t frames = 0, tail = 2 * SOUNDKIT_MIX_RATE;
  double start = ProcessCpuSeconds();
  while (midiState.playing.load() || tail > 0) {
    if (SoundKitOfflineMix(block) != 0) return -1;
    frames += block;
    if (!midiState.playing.load()) tail -= block;
  }
  *cpu = ProcessCpuSeconds() - start;
  StopMidiSong();
  KillMidiSong(&song);
  FreeIns();
  return double(frames) / SOUNDKIT_MIX_RATE;
}

// Root mean square and peak of a 16-bit stereo WAV's samples, as shares of
// full scale, and how many samples sit at full scale (clipped).
std::string Loudness(const char* path) {
  std::vector<uint8_t> wav = ReadWhole(path);
  double sum = 0, peak = 0;
  size_t count = 0, clipped = 0;
  for (size_t at = 44; at + 1 < wav.size(); at += 2, count++) {
    const int16_t value = int16_t(wav[at] | wav[at + 1] << 8);
    const double v = value / 32768.0;
    sum += v * v;
    peak = std::max(peak, std::abs(v));
    clipped += value == 32767 || value == -32768;
  }
  char text[96];
  std::snprintf(text, sizeof text, "RMS %.3f, peak %.3f, %zu at full scale",
                count ? std::sqrt(sum / double(count)) : 0, peak, clipped);
  return text;
}

// Another synthesizer renders song.mid into `wav` (44.1 HZ 16-bit stereo):
// seconds of audio, or -1 when it is not installed or failed.
double RenderWithProgram(const char* program, const std::string& command, const char* wav, double* cpu) {
  if (std::system(("command -v " + std::string(program) + " > /dev/null 2>&1").c_str()) != 0) return -1;
  double before = ChildrenCpuSeconds();
  if (std::system((command + " > /dev/null 2>&1").c_str()) != 0) return -1;
  *cpu = ChildrenCpuSeconds() - before;
  std::vector<uint8_t> bytes = ReadWhole(wav);
  return bytes.size() > 44 ? double(bytes.size() - 44) / (4.0 * 44100) : -1;
}

struct Peer {
  const char* name;
  const char* wav;
  std::string command;
  const char* settings;
};

}  // namespace

int main(int argc, char** argv) {
  std::string songPath =
      argc > 1 ? argv[1] : std::string(VELMORA_SOURCE_DIR) + "/../shared/testdata/midi/MainTheme.mid";
  std::string font = argc > 2 ? argv[2] : "/usr/share/sounds/sf2/TimGM6mb.sf2";
  std::vector<uint8_t> original = ReadWhole(songPath);
  if (original.empty()) {
    std::printf("bench_synth: %s not found; nothing measured\n", songPath.c_str());
    return 0;
  }
  std::vector<uint8_t> song;
  MidiMergeStats stats{};
  std::string error;
  if (!MergeToFormat0(original, {}, 0, &song, &stats, &error)) {
    std::fprintf(stderr, "bench_synth: %s: %s\n", songPath.c_str(), error.c_str());
    return 1;
  }
  Sf2ImportOptions options;
  options.programs = SongPrograms(song);
  std::vector<InsInstrumentData> bank;
  if (!ImportSoundFont(font, options, &bank, &error)) {
    std::fprintf(stderr, "bench_synth: %s: %s\n", font.c_str(), error.c_str());
    return 1;
  }
  // The file layer takes short names: work in a folder of our own.
  char folder[] = "/tmp/bench_synthXXXXXX";
  if (!mkdtemp(folder) || chdir(folder) != 0) return 1;
  if (!WriteBytes("song.mid", song, &error) || !InsWriteBank("bank.ins", bank, &error)) {
    std::fprintf(stderr, "bench_synth: %s\n", error.c_str());
    return 1;
  }
  StackHeapInit(STACK_HEAP_SIZE);
  if (SoundKitOfflineOpen("ours.wav") != 0 || !SoundStartup()) {
    std::fprintf(stderr, "bench_synth: the offline sound device did not start\n");
    return 1;
  }
  std::printf("song %s: %d tracks, %zu events; bank: %zu programs from %s\n", songPath.c_str(), stats.tracks,
              stats.events, bank.size(), font.c_str());
  std::printf("machine: %u cores\n", std::thread::hardware_concurrency());
  double ourCpu = 0, peerCpu = 0;
  double ourAudio = RenderOurs(&ourCpu);
  SoundShutdown();
  if (ourAudio < 0) {
    std::fprintf(stderr, "bench_synth: rendering failed (%s)\n", MidiErrorText());
    return 1;
  }
  double ours = ourAudio / ourCpu;
  std::printf("velmora:    %.1f s of audio in %.3f s of CPU: %.0f s of audio per CPU second (%s)\n", ourAudio,
              ourCpu, ours, Loudness("ours.wav").c_str());
  const Peer peers[] = {
      {"fluidsynth", "fluid.wav",
       "fluidsynth -n -i -q -R 0 -C 0 -r 44100 -T wav -F fluid.wav '" + font + "' song.mid",
       "reverb, chorus off"},
      {"timidity", "timidity.wav",
       "timidity -idq -Ow -s 44100 -o timidity.wav -EFreverb=0 -EFchorus=0 -x 'soundfont " + font +
           "' song.mid",
       "reverb, chorus off"},
  };
  for (const Peer& peer : peers) {
    const double audio = RenderWithProgram(peer.name, peer.command, peer.wav, &peerCpu);
    if (audio < 0) {
      std::printf("%-11s not installed (or failed); skipped\n", (std::string(peer.name) + ":").c_str());
      continue;
    }
    const double rate = audio / peerCpu;
    std::printf("%-11s %.1f s of audio in %.3f s of CPU: %.0f s of audio per CPU second (%s; %s)\n",
                (std::string(peer.name) + ":").c_str(), audio, peerCpu, rate, Loudness(peer.wav).c_str(),
                peer.settings);
    std::printf("ratio velmora / %s: %.2f\n", peer.name, ours / rate);
  }
  for (const char* name : {"song.mid", "bank.ins", "ours.wav", "fluid.wav", "timidity.wav"})
    std::remove(name);
  if (chdir("/") == 0) rmdir(folder);
  return 0;
}
