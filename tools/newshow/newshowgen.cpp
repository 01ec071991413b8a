// newshowgen: the small show `velmora --new DIR` writes, made with the
// authoring tools' own writers (p3dwrite's description reader, the BMP,
// camera, MIDI and INS writers) and written out as a C++ source that embeds
// every file (src/shell/new_show.h), since the engine does not link the tools.
//
//   newshowgen OUTPUT.cpp WORKDIR     (WORKDIR: where p3dwrite's description is read)

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/stackheap.h"
#include "description.h"
#include "lib/bmp_writer.h"
#include "lib/camera_writer.h"
#include "lib/ins_writer.h"
#include "lib/midi_writer.h"
#include "lib/p3d_writer.h"

namespace {

using Bytes = std::vector<unsigned char>;

constexpr double PI = 3.14159265358979323846;

constexpr const char* SCRIPT =
    "// A new show. `velmora` plays it, `velmora --check` checks it; docs/script/ in the\n"
    "// sources says what every command and effect takes.\n"
    "\n"
    "// The music first: its clock drives every time stamp below.\n"
    "LoadMidi(song.mid) LoadIns(bank.ins)\n"
    "\n"
    "// \"global\" is the universe on screen. clear starts each frame black; the cube\n"
    "// turns through its keys at 10 key-time units a second, seen from view.cam.\n"
    "FxOn(clear)\n"
    "LoadP3D(cube.p3d) ShowP3D(cube.p3d) SetCam(view.cam) StartP3D(cube.p3d, 1)\n"
    "FxOn(fade, black, 100, 0, 2)   // out of black in 2 seconds\n"
    "StartMidi()\n"
    "\n"
    "// A time stamp waits that many seconds of music.\n"
    "8 FxOff(fade) FxOn(fade, black, 0, 100, 2)\n"
    "2.5 StopMidi() KillMidi() KillIns()\n"
    "FxOff(fade) HideP3D(cube.p3d) KillP3D(cube.p3d) FxOff(clear)\n"
    "Terminate()\n";

// The cube, its texture named by a size line so that no picture file is read.
constexpr const char* CUBE =
    "texture checker 64 64\n"
    "material face checker\n"
    "object model\n"
    "  cube 60 face\n"
    "  key 0 0 0 0.3 0 0 0\n"
    "  key 0 0 0 0.5 1.6 0.2 25\n"
    "  key 0 0 0 0.3 3.2 0 25\n"
    "  key 0 0 0 0.1 4.8 -0.2 25\n"
    "  key 0 0 0 0.3 6.4 0 25\n"
    "end\n";

// A checker of two blues with a light border on each square.
Bytes Checker() {
  std::vector<uint32_t> pixels(64 * 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const bool dark = ((x / 16) + (y / 16)) % 2 != 0;
      const bool edge = x % 16 == 0 || y % 16 == 0;
      pixels[y * 64 + x] = edge ? 0xE0E8FF : dark ? 0x203080 : 0x4080E0;
    }
  return BuildBmp24(64, 64, pixels);
}

// The lens flare's first element: a soft white glow, black at its border.
Bytes Lens() {
  constexpr int SIDE = 64;
  std::vector<uint32_t> pixels(SIDE * SIDE);
  for (int y = 0; y < SIDE; ++y)
    for (int x = 0; x < SIDE; ++x) {
      const double d = std::hypot(x - SIDE / 2 + 0.5, y - SIDE / 2 + 0.5) / (SIDE / 2);
      const int v = d >= 1 ? 0 : static_cast<int>(255 * (1 - d) * (1 - d));
      pixels[y * SIDE + x] = static_cast<uint32_t>(v * 0x010101);
    }
  return BuildBmp24(SIDE, SIDE, pixels);
}

// The z-shadow mask: lit (0) in the middle, fading to dark towards the border.
Bytes ShadowMask() {
  constexpr int SIDE = 64;
  std::vector<unsigned char> indices(SIDE * SIDE);
  for (int y = 0; y < SIDE; ++y)
    for (int x = 0; x < SIDE; ++x) {
      const double d = std::hypot(x - SIDE / 2 + 0.5, y - SIDE / 2 + 0.5) / (SIDE / 2);
      indices[y * SIDE + x] = static_cast<unsigned char>(d < 0.7 ? 0 : d >= 1 ? 200 : (d - 0.7) / 0.3 * 200);
    }
  std::vector<uint32_t> palette(256);
  for (uint32_t i = 0; i < 256; ++i) palette[i] = i * 0x010101;
  return BuildBmp8(SIDE, SIDE, indices, palette);
}

Bytes Camera() {
  const float camera[6] = {0, 0, 170, 0, 0, 0};  // the scene 170 ahead: the cube in the middle
  return BuildCamera(camera);
}

// Ten seconds at 120 beats a minute: a bass line and a melody on one program.
Bytes Song() {
  constexpr int DIVISION = 96;
  std::vector<MidiOutEvent> events;
  events.push_back({0, MidiMetaBytes(0x51, {0x07, 0xA1, 0x20})});  // 500000 us a beat
  events.push_back({0, {0xC0, 0}});
  events.push_back({0, {0xC1, 0}});
  const int bass[] = {38, 38, 41, 36, 38, 38, 43, 45};
  const int tune[] = {62, 65, 69, 67, 65, 64, 62, 60, 62, 65, 69, 72, 70, 69, 67, 65};
  for (int bar = 0; bar < 5; ++bar)
    for (int beat = 0; beat < 4; ++beat) {
      const uint32_t at = static_cast<uint32_t>((bar * 4 + beat) * DIVISION);
      const int b = bass[(bar * 4 + beat) / 2 % 8], t = tune[(bar * 4 + beat) % 16];
      events.push_back({at, {0x90, static_cast<uint8_t>(b), 90}});
      events.push_back({at, {0x91, static_cast<uint8_t>(t), 100}});
      events.push_back({at + DIVISION - 8, {0x80, static_cast<uint8_t>(b), 0}});
      events.push_back({at + DIVISION - 8, {0x81, static_cast<uint8_t>(t), 0}});
    }
  return MidiEncodeFormat0(DIVISION, events);
}

// One instrument for program 0: a soft square wave of 440 Hz at 22000 Hz
// (50 frames a period), looped, with a short release.
Bytes Bank() {
  constexpr int FRAMES = 2200;
  InsInstrumentData tone{InsDefaultRecord("tone"), {}};
  for (int i = 0; i < FRAMES; ++i) {
    const double phase = (i % 50) / 50.0;
    const int16_t v = static_cast<int16_t>(6000 * (phase < 0.5 ? 1 : -1) + 3000 * std::sin(2 * PI * phase));
    tone.sample.push_back(static_cast<uint8_t>(v & 0xFF));
    tone.sample.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  }
  tone.record.program = 0;
  tone.record.baseRate = 22000;
  tone.record.loopMode = 1;
  tone.record.loopStart = 0;
  tone.record.loopEnd = FRAMES;
  tone.record.envelopeMode = INS_ENVELOPE_FROM_NOTE_OFF;
  const float times[INS_ENVELOPE_POINTS] = {0, 0.05f, 0.1f, 0.15f, 0.2f};
  const float levels[INS_ENVELOPE_POINTS] = {1, 0.6f, 0.3f, 0.1f, 0};
  for (int i = 0; i < INS_ENVELOPE_POINTS; ++i) {
    tone.record.times[i] = times[i];
    tone.record.levels[i] = levels[i];
  }
  return InsEncodeBank({tone});
}

bool Cube(const std::string& workDir, Bytes* out, std::string* error) {
  const std::string path = workDir + "/cube.txt";
  std::ofstream(path) << CUBE;
  P3dOutFile file;
  if (!ReadDescription(path, workDir + "/", &file, error)) return false;
  *out = BuildP3d(file);
  return true;
}

void Embed(std::ofstream& out, const Bytes& bytes, int index) {
  out << "const unsigned char FILE_" << index << "[] = {";
  for (size_t i = 0; i < bytes.size(); ++i) out << (i % 24 ? "" : "\n") << static_cast<int>(bytes[i]) << ",";
  out << "\n};\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "Usage: newshowgen OUTPUT.cpp WORKDIR\n");
    return 1;
  }
  StackHeapInit(STACK_HEAP_SIZE, /*quiet=*/true);  // p3dwrite's reader allocates from it
  Bytes cube;
  std::string error;
  if (!Cube(argv[2], &cube, &error)) {
    std::fprintf(stderr, "newshowgen: %s\n", error.c_str());
    return 1;
  }
  const std::string script(SCRIPT);
  const struct {
    const char* name;
    Bytes bytes;
  } files[] = {
      {"test.scr", Bytes(script.begin(), script.end())},
      {"lens.bmp", Lens()},
      {"zs_mask.bmp", ShadowMask()},
      {"checker.bmp", Checker()},
      {"cube.p3d", cube},
      {"view.cam", Camera()},
      {"song.mid", Song()},
      {"bank.ins", Bank()},
  };
  std::ofstream out(argv[1]);
  out << "// Generated by newshowgen (tools/newshow): the files of `velmora --new`.\n\n"
         "#include \"shell/new_show.h\"\n\nnamespace {\n\n";
  int index = 0;
  for (const auto& f : files) Embed(out, f.bytes, index++);
  out << "\n}  // namespace\n\nconst NewShowFile NEW_SHOW_FILES[] = {\n";
  index = 0;
  for (const auto& f : files) {
    out << "    {\"" << f.name << "\", FILE_" << index << ", sizeof FILE_" << index << "},\n";
    ++index;
  }
  out << "};\nconst int32_t NEW_SHOW_FILE_COUNT = " << index << ";\n";
  if (!out) {
    std::fprintf(stderr, "newshowgen: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
