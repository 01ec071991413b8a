#include "insbuild/sf2_import.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "core/byte_order.h"
#include "lib/read_bytes.h"

namespace {

// Generator operators used here.
enum Sf2Generator : int {
  GEN_START_OFFSET = 0,
  GEN_END_OFFSET = 1,
  GEN_LOOP_START_OFFSET = 2,
  GEN_LOOP_END_OFFSET = 3,
  GEN_START_COARSE = 4,
  GEN_END_COARSE = 12,
  GEN_DECAY_VOL = 36,
  GEN_SUSTAIN_VOL = 37,
  GEN_RELEASE_VOL = 38,
  GEN_INSTRUMENT = 41,
  GEN_KEY_RANGE = 43,
  GEN_VELOCITY_RANGE = 44,
  GEN_LOOP_START_COARSE = 45,
  GEN_ATTENUATION = 48,
  GEN_LOOP_END_COARSE = 50,
  GEN_COARSE_TUNE = 51,
  GEN_FINE_TUNE = 52,
  GEN_SAMPLE_ID = 53,
  GEN_SAMPLE_MODES = 54,
  GEN_ROOT_KEY = 58,
};
constexpr int PHDR_SIZE = 38, BAG_SIZE = 4, GEN_SIZE = 4, INST_SIZE = 22, SHDR_SIZE = 46;
constexpr int32_t TIMECENTS_DEFAULT = -12000;  // 1 ms
constexpr double ATTENUATION_SCALE = 0.4;      // as common SoundFont players apply it

struct Chunk {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
};

struct Font {
  Chunk smpl, phdr, pbag, pgen, inst, ibag, igen, shdr;
};

using Generators = std::map<int, int16_t>;

bool Walk(const uint8_t* data, uint32_t size, Font* font, std::string* error) {
  uint32_t at = 0;
  while (at + 8 <= size) {
    const uint8_t* id = data + at;
    uint32_t length = LoadLe32(data + at + 4);
    if (length > size - at - 8) {
      *error = std::string("chunk '") + std::string(reinterpret_cast<const char*>(id), 4) +
               "' runs past the end of the file";
      return false;
    }
    const uint8_t* body = data + at + 8;
    if (std::memcmp(id, "LIST", 4) == 0 && length >= 4) {
      if (!Walk(body + 4, length - 4, font, error)) return false;
    } else {
      struct {
        const char* name;
        Chunk* chunk;
      } names[] = {{"smpl", &font->smpl}, {"phdr", &font->phdr}, {"pbag", &font->pbag},
                   {"pgen", &font->pgen}, {"inst", &font->inst}, {"ibag", &font->ibag},
                   {"igen", &font->igen}, {"shdr", &font->shdr}};
      for (auto& n : names)
        if (std::memcmp(id, n.name, 4) == 0) *n.chunk = Chunk{body, length};
    }
    at += 8 + length + (length & 1);
  }
  return true;
}

bool InRange(const Generators& g, int op, int value) {
  auto it = g.find(op);
  if (it == g.end()) return true;
  int lo = uint16_t(it->second) & 0xFF, hi = uint16_t(it->second) >> 8;
  return value >= lo && value <= hi;
}

// The generators of each zone of bags [first, last), global zone first when present.
struct Zones {
  Generators global;
  std::vector<Generators> local;
};

Zones ReadZones(const Chunk& bags, const Chunk& gens, uint32_t first, uint32_t last, int terminal) {
  Zones zones;
  uint32_t bagCount = bags.size / BAG_SIZE, genCount = gens.size / GEN_SIZE;
  for (uint32_t b = first; b < last && b + 1 < bagCount; b++) {
    uint32_t g0 = LoadLe16(bags.data + b * BAG_SIZE), g1 = LoadLe16(bags.data + (b + 1) * BAG_SIZE);
    Generators zone;
    for (uint32_t g = g0; g < g1 && g < genCount; g++)
      zone[LoadLe16(gens.data + g * GEN_SIZE)] = int16_t(LoadLe16(gens.data + g * GEN_SIZE + 2));
    if (zone.count(terminal)) {
      zones.local.push_back(zone);
    } else if (b == first) {
      zones.global = zone;
    }
  }
  return zones;
}

// The zone that plays key at velocity, else the first one.
const Generators* PickZone(const Zones& zones, int key, int velocity) {
  for (const Generators& zone : zones.local)
    if (InRange(zone, GEN_KEY_RANGE, key) && InRange(zone, GEN_VELOCITY_RANGE, velocity)) return &zone;
  return zones.local.empty() ? nullptr : &zones.local.front();
}

int Value(const Generators& local, const Generators& global, int op, int fallback) {
  auto it = local.find(op);
  if (it != local.end()) return it->second;
  it = global.find(op);
  return it != global.end() ? it->second : fallback;
}

double Seconds(int timecents) { return std::pow(2.0, timecents / 1200.0); }

// Release from note-off, shaped like the font's exponential release.
void SetRelease(InsRecord& record, double release) {
  release = std::clamp(release, 0.02, 8.0);
  const float times[5] = {0, float(release / 16), float(release / 8), float(release / 4), float(release / 2)};
  const float levels[5] = {1, 0.5f, 0.25f, 0.063f, 0};
  record.envelopeMode = INS_ENVELOPE_FROM_NOTE_OFF;
  std::memcpy(record.times, times, sizeof times);
  std::memcpy(record.levels, levels, sizeof levels);
}

// Held notes that fall well below full volume decay by one volume step per
// decayStep, at most 100 steps a second (faster rates would exceed the song
// ticks per second, which turns the decay off).
float DecayStep(int sustainCentibels, double decaySeconds) {
  if (sustainCentibels < 200) return 0;  // sustains within 20 dB of full: no decay
  double drop = 1.0 - std::pow(10.0, -sustainCentibels / 200.0);
  double toSustain = decaySeconds * std::min(sustainCentibels, 960) / 960.0;
  return float(std::max(toSustain / (63.0 * drop), 0.01));
}

struct Importer {
  const Font& font;
  const Sf2ImportOptions& options;
  std::string* error;

  bool Instrument(int program, const char* name, const Generators& presetZone, const Generators& presetGlobal,
                  InsInstrumentData* out) {
    uint32_t instCount = font.inst.size / INST_SIZE;
    int index = Value(presetZone, presetGlobal, GEN_INSTRUMENT, -1);
    if (index < 0 || uint32_t(index) + 1 >= instCount)
      return Fail(program, "names an instrument the file does not have");
    const uint8_t* inst = font.inst.data + index * INST_SIZE;
    Zones zones =
        ReadZones(font.ibag, font.igen, LoadLe16(inst + 20), LoadLe16(inst + 20 + INST_SIZE), GEN_SAMPLE_ID);
    const Generators* zone = PickZone(zones, options.key, options.velocity);
    if (!zone) return Fail(program, "has an instrument without samples");
    const Generators& g = zones.global;
    auto gen = [&](int op, int fallback) { return Value(*zone, g, op, fallback); };
    auto presetAdd = [&](int op) { return Value(presetZone, presetGlobal, op, 0); };

    uint32_t sampleId = uint16_t(gen(GEN_SAMPLE_ID, 0));
    if (sampleId + 1 >= font.shdr.size / SHDR_SIZE)
      return Fail(program, "names a sample the file does not have");
    const uint8_t* s = font.shdr.data + sampleId * SHDR_SIZE;
    int64_t frames = font.smpl.size / 2;
    int64_t start = int64_t(LoadLe32(s + 20)) + gen(GEN_START_OFFSET, 0) + 32768 * gen(GEN_START_COARSE, 0);
    int64_t end = int64_t(LoadLe32(s + 24)) + gen(GEN_END_OFFSET, 0) + 32768 * gen(GEN_END_COARSE, 0);
    int64_t loopStart =
        int64_t(LoadLe32(s + 28)) + gen(GEN_LOOP_START_OFFSET, 0) + 32768 * gen(GEN_LOOP_START_COARSE, 0);
    int64_t loopEnd =
        int64_t(LoadLe32(s + 32)) + gen(GEN_LOOP_END_OFFSET, 0) + 32768 * gen(GEN_LOOP_END_COARSE, 0);
    uint32_t sampleRate = LoadLe32(s + 36);
    int originalPitch = s[40];
    int correction = int8_t(s[41]);
    if (start < 0 || end > frames || end - start < 2 || sampleRate == 0)
      return Fail(program, "has a sample outside the sample data");
    bool loops =
        (gen(GEN_SAMPLE_MODES, 0) & 1) && loopStart >= start && loopEnd <= end && loopEnd - loopStart >= 2;
    if (loops) end = loopEnd;  // nothing after the loop is ever heard

    int root = gen(GEN_ROOT_KEY, -1);
    if (root < 0 || root > 127) root = originalPitch <= 127 ? originalPitch : 60;
    int cents = correction + 100 * (gen(GEN_COARSE_TUNE, 0) + presetAdd(GEN_COARSE_TUNE)) +
                gen(GEN_FINE_TUNE, 0) + presetAdd(GEN_FINE_TUNE);
    double attenuation = std::max(0, gen(GEN_ATTENUATION, 0) + presetAdd(GEN_ATTENUATION));
    double gain = std::pow(10.0, -ATTENUATION_SCALE * attenuation / 200.0);

    InsInstrumentData& ins = *out;
    ins.record = InsDefaultRecord(name);
    InsRecord& r = ins.record;
    r.program = program;
    r.bits = 16;
    r.baseRate = int32_t(std::lround(sampleRate * std::pow(2.0, ((69 - root) * 100 + cents) / 1200.0)));
    r.loopMode = loops ? 1 : 0;
    r.loopStart = loops ? int32_t(loopStart - start) : 0;
    r.loopEnd = loops ? int32_t(loopEnd - start) : 0;
    SetRelease(r, Seconds(gen(GEN_RELEASE_VOL, TIMECENTS_DEFAULT) + presetAdd(GEN_RELEASE_VOL)));
    r.decayStep = DecayStep(gen(GEN_SUSTAIN_VOL, 0) + presetAdd(GEN_SUSTAIN_VOL),
                            Seconds(gen(GEN_DECAY_VOL, TIMECENTS_DEFAULT) + presetAdd(GEN_DECAY_VOL)));
    ins.sample.resize(size_t(end - start) * 2);
    for (int64_t f = start; f < end; f++) {
      int value = int(std::lround(int16_t(LoadLe16(font.smpl.data + 2 * f)) * gain));
      uint16_t v = uint16_t(int16_t(std::clamp(value, -32768, 32767)));
      ins.sample[size_t(f - start) * 2] = uint8_t(v);
      ins.sample[size_t(f - start) * 2 + 1] = uint8_t(v >> 8);
    }
    return true;
  }

  bool Fail(int program, const char* what) {
    char text[128];
    std::snprintf(text, sizeof text, "program %d %s", program, what);
    *error = text;
    return false;
  }
};

}  // namespace

bool ImportSoundFont(const std::string& path, const Sf2ImportOptions& options,
                     std::vector<InsInstrumentData>* instruments, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!ReadBytes(path, &bytes)) {
    *error = "cannot be read";
    return false;
  }
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "sfbk", 4) != 0) {
    *error = "not a SoundFont 2 file (no RIFF sfbk header)";
    return false;
  }
  Font font;
  uint32_t riffSize = std::min<uint32_t>(LoadLe32(bytes.data() + 4), uint32_t(bytes.size() - 8));
  if (riffSize < 4) {
    *error = "RIFF size " + std::to_string(riffSize) + " leaves no room for the form type";
    return false;
  }
  if (!Walk(bytes.data() + 12, riffSize - 4, &font, error)) return false;
  if (!font.smpl.data || !font.phdr.data || !font.pbag.data || !font.pgen.data || !font.inst.data ||
      !font.ibag.data || !font.igen.data || !font.shdr.data) {
    *error = "a chunk of the sample data or the preset data is missing";
    return false;
  }
  Importer importer{font, options, error};
  uint32_t presets = font.phdr.size / PHDR_SIZE;
  std::map<int, uint32_t> bank0;  // program -> preset index
  for (uint32_t p = 0; p + 1 < presets; p++) {
    const uint8_t* h = font.phdr.data + p * PHDR_SIZE;
    if (LoadLe16(h + 22) == 0 && LoadLe16(h + 20) < 128) bank0.emplace(LoadLe16(h + 20), p);
  }
  std::vector<int> programs = options.programs;
  if (programs.empty())
    for (const auto& [program, index] : bank0) programs.push_back(program);
  for (int program : programs) {
    auto it = bank0.find(program);
    if (it == bank0.end()) return importer.Fail(program, "is not in bank 0 of the font");
    const uint8_t* h = font.phdr.data + it->second * PHDR_SIZE;
    char name[21] = {};
    std::memcpy(name, h, 20);
    Zones zones =
        ReadZones(font.pbag, font.pgen, LoadLe16(h + 24), LoadLe16(h + 24 + PHDR_SIZE), GEN_INSTRUMENT);
    const Generators* zone = PickZone(zones, options.key, options.velocity);
    if (!zone) return importer.Fail(program, "has a preset without instruments");
    InsInstrumentData instrument;
    if (!importer.Instrument(program, name, *zone, zones.global, &instrument)) return false;
    instruments->push_back(std::move(instrument));
  }
  return true;
}
