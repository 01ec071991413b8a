// Writes a small seed corpus for every fuzz target, each file made by the
// format writers the authoring tools use, so the fuzzers start from inputs
// the loaders accept instead of from nothing.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/archive_writer.h"
#include "lib/bmp_writer.h"
#include "lib/bon_writer.h"
#include "lib/camera_writer.h"
#include "lib/ins_writer.h"
#include "lib/jpeg_writer.h"
#include "lib/lzrw3_compress.h"
#include "lib/midi_writer.h"
#include "lib/p3d_writer.h"
#include "lib/pkf_writer.h"
#include "lib/sf2_generators.h"
#include "lib/sf2_writer.h"
#include "lib/write_bytes.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// Set once by main before the first seed is written; Seed builds each path from it.
std::string out;
// Counted rather than acted on at once, so one failed write doesn't keep the remaining seeds from
// being made; main turns a count above zero into exit status 1.
int failures = 0;

// Writes one input as out/target/name. The folder is made on each call, which does nothing when an
// earlier seed of the same target already made it.
void Seed(const char* target, const char* name, const Bytes& bytes) {
  fs::create_directories(fs::path(out) / target);
  std::string error;
  if (!WriteBytes((fs::path(out) / target / name).string(), bytes, &error)) {
    std::fprintf(stderr, "fuzz_seeds: %s\n", error.c_str());
    failures++;
  }
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Puts the separator between parts but not after the last. With separator 0 this is the layout
// show_fuzz::WriteScripts splits again, so a part must not hold the separator itself.
Bytes Joined(const std::vector<Bytes>& parts, unsigned char separator) {
  Bytes all;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) all.push_back(separator);
    all.insert(all.end(), parts[i].begin(), parts[i].end());
  }
  return all;
}

// Row by row 0xRRGGBB pixels: red grows with x, green with y, blue with both, so swapped channels
// or axes show. Pixel (2, 1) is 0x100803. Sides up to 32 keep x * 8 and y * 8 within their byte.
std::vector<uint32_t> Gradient(int w, int h) {
  std::vector<uint32_t> p(static_cast<size_t>(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p[static_cast<size_t>(y * w + x)] = static_cast<uint32_t>(x * 8 << 16 | y * 8 << 8 | (x + y));
  return p;
}

Bytes GreyBmp8(int w, int h) {
  std::vector<uint32_t> palette(256);
  for (uint32_t i = 0; i < 256; i++) palette[i] = i * 0x010101;
  std::vector<unsigned char> indices(static_cast<size_t>(w * h));
  // The cast wraps at 256, so index 37 gives 259 - 256 = 3 and larger pictures run through the
  // palette repeatedly.
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<unsigned char>(i * 7);
  return BuildBmp8(w, h, indices, palette);
}

void Pictures() {
  for (const char* target : {"images", "fxfiles"}) {
    // Nine pixels of 3 bytes make a 27-byte row, which BMP pads to 28; the 13 wide grey picture
    // needs padding too, while the 16 and 64 wide ones need none.
    Seed(target, "rgb_9x5.bmp", BuildBmp24(9, 5, Gradient(9, 5)));
    Seed(target, "rgb_16x16_topdown.bmp", BuildBmp24(16, 16, Gradient(16, 16), true));
    Seed(target, "grey_13x7.bmp", GreyBmp8(13, 7));
    Seed(target, "grey_64x48.bmp", GreyBmp8(64, 48));
  }
  // The JPEG reader's three paths: baseline, progressive (its scans), grey.
  for (const char* target : {"images", "textures"}) {
    Seed(target, "rgb_16x16.jpg", BuildJpeg(16, 16, Gradient(16, 16)));
    Seed(target, "rgb_24x16_progressive.jpg", BuildJpeg(24, 16, Gradient(24, 16), true));
    Seed(target, "grey_8x8.jpg", BuildJpeg(8, 8, Gradient(8, 8), false, true));
  }
}

// One object with a single face over its three vertices, all at depth z; the vertex list is flat,
// x, y, z per vertex.
P3dOutObject Triangle(float z) {
  P3dOutObject o;
  o.kind = 0;
  o.vertices = {-1, -1, z, 1, -1, z, 0, 1, z};
  P3dOutFace f;
  f.vertex[0] = 0, f.vertex[1] = 1, f.vertex[2] = 2;
  f.row[0] = 0, f.row[1] = 16, f.row[2] = 8;
  f.column[0] = 0, f.column[1] = 0, f.column[2] = 16;
  f.texture = "tex";
  o.faces = {f};
  return o;
}

void Models() {
  P3dOutFile file;
  file.objects = {Triangle(10), Triangle(20)};
  Seed("p3d", "two_triangles.p3d", BuildP3d(file));
  // The same file object is reused, so this must stay after the first BuildP3d, which takes the
  // default version.
  file.version = 0x100;
  file.objects = {Triangle(5)};
  Seed("p3d", "v1_triangle.p3d", BuildP3d(file));
  // The shapes a description builds, each a line whose size the reader bounds.
  Seed("p3dwrite", "shapes.txt",
       Text("texture t 16 16\nmaterial m t\nobject model\n  sphere 1 8 6 m\n  torus 2 1 8 6 m\n"
            "  grid 4 4 3 3 m\nend\n"));

  PkfOutFile path;
  // Both tracks get the same three keys: each coordinate's list, the durations and the roll all
  // have three entries.
  for (PkfOutTrack* track : {&path.position, &path.target}) {
    for (int k = 0; k < 3; ++k) track->values[k] = {0, 10, 20};
    track->durations = {0, 1, 2};
    track->roll = {0, 0.5f, 1};
  }
  Seed("pkf", "three_keys.pkf", BuildPkf(path));

  BonOutFile bon;
  bon.bones = {{{0, 0, 0}, "root"}, {{0, 5, 0}, "arm"}};
  bon.pairs = {{0, 1, 0, {0, 1, 2}}};
  AnmOutFile anm;
  anm.end = 2;
  // Tracks carry the names given to the bones above, and their keys run from 0 to anm.end; arm's
  // first key repeats its resting place 0, 5, 0.
  anm.boneTracks = {{"root", {{0, 0, 0, 0}, {2, 1, 0, 0}}}, {"arm", {{0, 0, 5, 0}, {2, 0, 6, 0}}}};
  anm.pairTracks = {{0, 1, 1, {{0, 0, 0}, {2, 1, 0.5f}}}};
  const Bytes bonBytes = BuildBon(bon), anmBytes = BuildAnm(anm);
  // The two files share one input: a 16-bit length of the first, low byte first, then both bodies.
  // A length of 300 would be stored as 2C 01, so the first file must stay below 65536 bytes.
  Bytes bones = {static_cast<unsigned char>(bonBytes.size()),
                 static_cast<unsigned char>(bonBytes.size() >> 8)};
  bones.insert(bones.end(), bonBytes.begin(), bonBytes.end());
  bones.insert(bones.end(), anmBytes.begin(), anmBytes.end());
  Seed("bones", "arm.bon_anm", bones);

  const float views[][6] = {{0, 0, -100, 0, 0, 0}, {10, 20, 30, 0.5f, 1.0f, 1.5f}};
  Seed("camera", "front.cam", BuildCamera(views[0]));
  Seed("camera", "turned.cam", BuildCamera(views[1]));
}

Bytes Song() {
  std::vector<MidiOutEvent> events;
  // Tempo event: 0x07A120 is 500000 microseconds per quarter note, 120 beats a minute.
  events.push_back({0, MidiMetaBytes(0x51, {0x07, 0xA1, 0x20})});
  events.push_back({0, {0xC0, 0x00}});
  for (uint32_t n = 0; n < 4; ++n) {
    // At 96 ticks per quarter each note starts on a beat and lasts 90 ticks, leaving 6 ticks of
    // silence before the next.
    events.push_back({n * 96, {0x90, static_cast<uint8_t>(60 + n), 100}});
    events.push_back({n * 96 + 90, {0x80, static_cast<uint8_t>(60 + n), 0}});
  }
  // A marker named "2" at tick 200, inside the third note (192 to 282) although it is pushed last.
  events.push_back({200, MidiMetaBytes(0x06, {'2'})});
  return MidiEncodeFormat0(96, events);
}

void Sound() {
  const Bytes song = Song();
  Seed("midi", "four_notes.mid", song);
  Seed("midiconv", "four_notes.mid", song);

  InsInstrumentData piano;
  piano.record = InsDefaultRecord("piano");
  // Four periods of a 16-step sawtooth in unsigned bytes around 128, from 64 to 184.
  for (int i = 0; i < 64; ++i) piano.sample.push_back(static_cast<uint8_t>(128 + (i % 16 - 8) * 8));
  for (const char* target : {"ins", "ins_notes"}) Seed(target, "one_instrument.ins", InsEncodeBank({piano}));

  // SoundFonts as insbuild imports them: a preset of a looped and a struck
  // layer with filter and envelope, and a linked left and right pair.
  auto tone = [](int frames, int period) {
    std::vector<int16_t> values(static_cast<size_t>(frames));
    for (int f = 0; f < frames; ++f)
      values[static_cast<size_t>(f)] = static_cast<int16_t>((f % period) * 400 - 8000);
    return values;
  };
  // The loop from 400 to 2000 spans exactly 40 periods of 40 frames, so it repeats without a jump.
  const Sf2OutSample held{"held", tone(2000, 40), 400, 2000}, strike{"strike", tone(600, 25)};
  // A range holds its low key in the low byte: 0x7F00 is keys 0 to 127, and 0x5030 below is 48 to
  // 80. The SoundFont format wants the key range first in a zone and the sample id last.
  const Sf2OutZone heldZone = {{GEN_KEY_RANGE, 0x7F00}, {GEN_ATTACK_VOL, -2400}, {GEN_DECAY_VOL, 0},
                               {GEN_SUSTAIN_VOL, 100},  {GEN_SAMPLE_MODES, 1},   {GEN_SAMPLE_ID, 0}};
  const Sf2OutZone strikeZone = {{GEN_KEY_RANGE, 0x5030}, {GEN_FILTER_CUTOFF, 8000}, {GEN_SAMPLE_ID, 1}};
  Seed("sf2", "two_layers.sf2", BuildSf2({held, strike}, {{5, {heldZone, strikeZone}}}));
  // Each half names the other by its index in the sample list (1 and 0), with type 4 for left and
  // 2 for right, so left and right must stay first and second in BuildSf2's list.
  Sf2OutSample left{"left", tone(800, 20), 0, 800, 1, 4}, right{"right", tone(800, 20), 0, 800, 0, 2};
  Seed("sf2", "stereo_pair.sf2",
       BuildSf2({left, right, strike}, {{0,
                                         {{{GEN_PAN, -500}, {GEN_SAMPLE_MODES, 1}, {GEN_SAMPLE_ID, 0}},
                                          {{GEN_PAN, 500}, {GEN_SAMPLE_MODES, 1}, {GEN_SAMPLE_ID, 1}}}},
                                        {38, {{{GEN_SAMPLE_ID, 2}}}}}));
  // A layer tuned so far up that it passes its whole sample in one frame (refused).
  Seed("sf2", "tuned_past_end.sf2",
       BuildSf2({held, strike},
                {{9, {heldZone, {{GEN_ROOT_KEY, 0}, {GEN_SCALE_TUNING, 2000}, {GEN_SAMPLE_ID, 1}}}}}));
  // Repeats of notes, of rests and of nothing (a line whose count alone must be bounded).
  Seed("song_text", "repeats.txt",
       Text("division 96\ntempo 0 120\nnotes 0 0 100 C4/0.5 E4+G4/0.5 x4\nnotes 1 2 90 r/1 x3\nnotes 2 4 80 "
            "x2\n"));
}

void Packed() {
  // The repeated line gives the compressor something to match, so the packed data isn't literals
  // alone.
  const std::string text = "0.5 SetCam(cam000.cam)\n0.5 SetCam(cam000.cam)\n1.0 Terminate()\n";
  const Bytes packed = Lzrw3Compress(reinterpret_cast<const unsigned char*>(text.data()), text.size());
  Bytes lzrw3(4);
  // The unpacked size goes in front, low byte first: these 62 characters give 3E 00 00 00.
  for (int i = 0; i < 4; ++i)
    lzrw3[static_cast<size_t>(i)] = static_cast<unsigned char>(text.size() >> (8 * i));
  lzrw3.insert(lzrw3.end(), packed.begin(), packed.end());
  Seed("lzrw3", "script.lzrw3", lzrw3);

  Bytes archive;
  std::string error;
  // One packed and one stored member cover both methods, and the script names the second member.
  // On failure no target gets the archive and the error is counted.
  if (BuildArchive(
          {{"test.scr", Text(text), ArchiveMethodChoice::Lzrw3},
           {"cam000.cam", BuildCamera(std::vector<float>(6, 1.0f).data()), ArchiveMethodChoice::Stored}},
          &archive, &error))
    for (const char* target : {"archive", "members", "vmpack_extract"})
      Seed(target, "two_members.vm", archive);
  else
    std::fprintf(stderr, "fuzz_seeds: %s\n", error.c_str()), failures++;
}

void Scripts() {
  for (const char* target : {"script", "script_run"}) {
    // The parts become test.scr, a.scr and b.scr; a.scr also hands b.scr to SetCam, so a script is
    // read as a camera file.
    Seed(target, "include.scr",
         Joined({Text("// main\n[top]\nCreateUniverse(u)\nInclude(a.scr)\n1.5 Goto(top)\n"),
                 Text("SelectUniverse(u) SetCam(b.scr)\n0.5 Include(b.scr)\n"),
                 Text("SetFOV(60)\n0.1 KillUniverse(u)\n")},
                0));
    Seed(
        target, "show.scr",
        Text(
            "LoadMidi(a.mid)\nLoadIns(a.ins)\nLoadP3D(a.p3d) ShowP3D(a.p3d)\nSyncMidi(2, end)\nStartMidi()\n"
            "FxOn(fade,white,0,100,2)\n10 Goto(end)\n[end]\nStopMidi() KillMidi() KillIns()\nTerminate()\n"));
  }
  // 256 colours of 3 bytes, the least BuildBrightmap accepts; i / 3 gives a colour's three
  // channels the same value, so entry 1 is 1, 1, 1.
  Bytes grey(768);
  for (size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<unsigned char>(i / 3);
  Seed("palette", "grey.lmp", grey);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds OUT\n");
    return 2;
  }
  out = argv[1];
  Pictures();
  Models();
  Sound();
  Packed();
  Scripts();
  return failures ? 1 : 0;
}
