#include "insbuild/sf2_import.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "core/byte_order.h"
#include "insbuild/sf2_bake.h"
#include "lib/read_bytes.h"
#include "lib/sf2_generators.h"

namespace {

// Not a generator: the amount of a zone's own modulator of velocity on the
// cutoff, which replaces the default one.
constexpr int GEN_VELOCITY_TO_CUTOFF = 1000;
// The default modulator's sources: note-on velocity, negative and linear; the same, as a switch.
constexpr uint16_t VELOCITY_TO_CUTOFF_SOURCE = 0x0102, VELOCITY_TO_CUTOFF_AMOUNT_SOURCE = 0x0D02;
constexpr int PHDR_SIZE = 38, BAG_SIZE = 4, GEN_SIZE = 4, MOD_SIZE = 10, INST_SIZE = 22, SHDR_SIZE = 46;
constexpr int32_t TIMECENTS_DEFAULT = -12000;  // 1 ms
constexpr double ATTENUATION_SCALE = 0.4;      // as common SoundFont players apply it
constexpr int FILTER_CUTOFF_DEFAULT = 13500;   // cents above 8.176 Hz: about 20 kHz, open
// The default modulator of note-on velocity on the filter cutoff (with its
// switch: none below velocity 64), as common SoundFont players apply it.
constexpr double VELOCITY_TO_CUTOFF_CENTS = -2400;
constexpr double FLAT_Q = 0.70710678;  // a filter resonance of 0 dB
constexpr uint16_t SAMPLE_RIGHT = 2, SAMPLE_LEFT = 4, SAMPLE_ROM = 0x8000;

// A view into the file's bytes, not a copy; null data means the chunk has not been found.
struct Chunk {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
};

struct Font {
  Chunk smpl, phdr, pbag, pgen, inst, ibag, igen, imod, shdr;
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
                   {"igen", &font->igen}, {"imod", &font->imod}, {"shdr", &font->shdr}};
      for (auto& n : names)
        if (std::memcmp(id, n.name, 4) == 0) *n.chunk = Chunk{body, length};
    }
    at += 8 + length + (length & 1);
  }
  return true;
}

// A range packs its low end in the low byte and its high end in the high byte: 0x7F3C is 60..127.
// A zone without the generator accepts any value.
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

Zones ReadZones(const Chunk& bags, const Chunk& gens, const Chunk& mods, uint32_t first, uint32_t last,
                int terminal) {
  Zones zones;
  uint32_t bagCount = bags.size / BAG_SIZE, genCount = gens.size / GEN_SIZE, modCount = mods.size / MOD_SIZE;
  for (uint32_t b = first; b < last && b + 1 < bagCount; b++) {
    uint32_t g0 = LoadLe16(bags.data + b * BAG_SIZE), g1 = LoadLe16(bags.data + (b + 1) * BAG_SIZE);
    Generators zone;
    for (uint32_t g = g0; g < g1 && g < genCount; g++)
      zone[LoadLe16(gens.data + g * GEN_SIZE)] = int16_t(LoadLe16(gens.data + g * GEN_SIZE + 2));
    uint32_t m0 = LoadLe16(bags.data + b * BAG_SIZE + 2), m1 = LoadLe16(bags.data + (b + 1) * BAG_SIZE + 2);
    for (uint32_t m = m0; m < m1 && m < modCount; m++) {
      const uint8_t* mod = mods.data + m * MOD_SIZE;
      if (LoadLe16(mod) == VELOCITY_TO_CUTOFF_SOURCE && LoadLe16(mod + 2) == GEN_FILTER_CUTOFF &&
          LoadLe16(mod + 6) == VELOCITY_TO_CUTOFF_AMOUNT_SOURCE)
        zone[GEN_VELOCITY_TO_CUTOFF] = int16_t(LoadLe16(mod + 4));
    }
    if (zone.count(terminal)) {
      zones.local.push_back(zone);
    } else if (b == first) {
      zones.global = zone;
    }
  }
  return zones;
}

// Every zone that plays key at velocity; with `orFirst`, the first zone when none does.
std::vector<const Generators*> PickZones(const Zones& zones, int key, int velocity, bool orFirst) {
  std::vector<const Generators*> picked;
  for (const Generators& zone : zones.local)
    if (InRange(zone, GEN_KEY_RANGE, key) && InRange(zone, GEN_VELOCITY_RANGE, velocity))
      picked.push_back(&zone);
  if (picked.empty() && orFirst && !zones.local.empty()) picked.push_back(&zones.local.front());
  return picked;
}

// The zone's own value comes first, then the global zone's, then the fallback.
int Value(const Generators& local, const Generators& global, int op, int fallback) {
  auto it = local.find(op);
  if (it != local.end()) return it->second;
  it = global.find(op);
  return it != global.end() ? it->second : fallback;
}

double Seconds(int timecents) {
  return timecents <= -32768 ? 0 : std::pow(2.0, std::clamp(timecents, -12000, 8000) / 1200.0);
}

// The release from note-off, as a five-point note-off envelope: the font's
// release falls 96 dB over its time, evenly in decibels. The volume offsets
// are matched for the voice volume of `velocity`, and the last point reaches
// silence about where the font's release is 40 dB down.
void SetRelease(InsRecord& record, double release, int velocity) {
  release = std::clamp(release, 0.01, 20.0);
  const double volume = std::clamp(velocity / 2, 1, 63);
  auto time = [&](double db) { return release * db / 96.0; };
  auto level = [&](double db) { return 1 - volume * (1 - std::pow(10.0, -db / 20)) / 64; };
  const double silent = 1 - volume / 64;  // the level at which that voice is silent
  const double decibels[4] = {0, 6, 14, 26};
  for (int k = 0; k < 4; k++) {
    record.times[k] = float(time(decibels[k]));
    record.levels[k] = float(level(decibels[k]));
  }
  const double t3 = time(26), l3 = level(26);
  record.times[4] = float(t3 + (time(40) - t3) * l3 / std::max(1e-6, l3 - silent));
  record.levels[4] = 0;
  record.envelopeMode = INS_ENVELOPE_FROM_NOTE_OFF;
}

struct Importer {
  const Font& font;
  const Sf2ImportOptions& options;
  std::string* error;

  // The layers one preset zone's instrument sounds at key.
  bool Layers(int program, int key, bool orFirst, const Generators& presetZone,
              const Generators& presetGlobal, std::vector<Sf2Layer>* layers,
              std::vector<std::pair<uint32_t, uint32_t>>* links) {
    uint32_t instCount = font.inst.size / INST_SIZE;
    int index = Value(presetZone, presetGlobal, GEN_INSTRUMENT, -1);
    if (index < 0 || uint32_t(index) + 1 >= instCount)
      return Fail(program, "names an instrument the file does not have");
    const uint8_t* inst = font.inst.data + index * INST_SIZE;
    Zones zones = ReadZones(font.ibag, font.igen, font.imod, LoadLe16(inst + 20),
                            LoadLe16(inst + 20 + INST_SIZE), GEN_SAMPLE_ID);
    if (zones.local.empty()) return Fail(program, "has an instrument without samples");
    std::vector<const Generators*> picked = PickZones(zones, key, options.velocity, orFirst);
    for (const Generators* zone : picked) {
      const Generators& g = zones.global;
      auto gen = [&](int op, int fallback) { return Value(*zone, g, op, fallback); };
      // Preset zones add to the instrument's values.
      auto sum = [&](int op, int fallback) {
        return gen(op, fallback) + Value(presetZone, presetGlobal, op, 0);
      };

      uint32_t sampleId = uint16_t(gen(GEN_SAMPLE_ID, 0));
      if (sampleId + 1 >= font.shdr.size / SHDR_SIZE)
        return Fail(program, "names a sample the file does not have");
      const uint8_t* s = font.shdr.data + sampleId * SHDR_SIZE;
      const uint16_t type = LoadLe16(s + 44);
      if (type & SAMPLE_ROM) continue;  // the data is in a synthesizer's memory, not the file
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
      double cents = (key - root) * sum(GEN_SCALE_TUNING, 100) + correction + 100 * sum(GEN_COARSE_TUNE, 0) +
                     sum(GEN_FINE_TUNE, 0);
      double attenuation = std::clamp(sum(GEN_ATTENUATION, 0), 0, 1440);
      double cutoff = std::clamp(sum(GEN_FILTER_CUTOFF, FILTER_CUTOFF_DEFAULT), 1500, 13500);  // cents
      if (options.velocity >= 64)
        cutoff += gen(GEN_VELOCITY_TO_CUTOFF, VELOCITY_TO_CUTOFF_CENTS) * (127 - options.velocity) / 127.0;
      double q = std::pow(10.0, (std::clamp(sum(GEN_FILTER_Q, 0) / 10.0, 0.0, 96.0) - 3.01) / 20);

      Sf2Layer layer;
      layer.frames.resize(size_t(end - start));
      for (int64_t f = start; f < end; f++)
        layer.frames[size_t(f - start)] = float(int16_t(LoadLe16(font.smpl.data + 2 * f)));
      layer.rate = sampleRate * std::pow(2.0, cents / 1200);
      // Tunings far outside any key (a scale tuning of thousands of cents a
      // key) leave no rate a sample can be played at: none at all, or one
      // that passes a whole sample without loop within one frame of the
      // baked rate (a loop too fast is refused by the baking).
      if (!std::isfinite(layer.rate) || layer.rate < 1 ||
          (!loops && layer.rate > SF2_BAKE_MAX_RATE * double(layer.frames.size())))
        return Fail(program, "is tuned beyond any playable rate");
      layer.loops = loops;
      layer.loopStart = loops ? loopStart - start : 0;
      layer.loopEnd = loops ? loopEnd - start : 0;
      // A resonant filter is given the level players give it (down by the
      // square root of its resonance, none at 0 dB).
      layer.gain = std::pow(10.0, -ATTENUATION_SCALE * attenuation / 200.0) * std::sqrt(FLAT_Q / q);
      layer.cutoffCents = cutoff;
      layer.q = q;
      Sf2ModEnvelope& f = layer.filterEnvelope;
      f.delay = Seconds(sum(GEN_DELAY_MOD, TIMECENTS_DEFAULT));
      f.attack = Seconds(sum(GEN_ATTACK_MOD, TIMECENTS_DEFAULT));
      f.hold = Seconds(sum(GEN_HOLD_MOD, TIMECENTS_DEFAULT) + sum(GEN_KEY_TO_HOLD_MOD, 0) * (60 - key));
      f.decay = Seconds(sum(GEN_DECAY_MOD, TIMECENTS_DEFAULT) + sum(GEN_KEY_TO_DECAY_MOD, 0) * (60 - key));
      f.sustain = 1 - std::clamp(sum(GEN_SUSTAIN_MOD, 0), 0, 1000) / 1000.0;
      layer.filterEnvelopeCents = std::clamp(sum(GEN_MOD_ENV_TO_CUTOFF, 0), -12000, 12000);
      layer.pitchEnvelopeCents = std::clamp(sum(GEN_MOD_ENV_TO_PITCH, 0), -12000, 12000);
      Sf2VolumeEnvelope& e = layer.envelope;
      e.delay = Seconds(sum(GEN_DELAY_VOL, TIMECENTS_DEFAULT));
      e.attack = Seconds(sum(GEN_ATTACK_VOL, TIMECENTS_DEFAULT));
      e.hold = Seconds(sum(GEN_HOLD_VOL, TIMECENTS_DEFAULT) + sum(GEN_KEY_TO_HOLD_VOL, 0) * (60 - key));
      e.decay = Seconds(sum(GEN_DECAY_VOL, TIMECENTS_DEFAULT) + sum(GEN_KEY_TO_DECAY_VOL, 0) * (60 - key));
      e.sustainCentibels = std::clamp(sum(GEN_SUSTAIN_VOL, 0), 0, 1440);
      e.release = Seconds(sum(GEN_RELEASE_VOL, TIMECENTS_DEFAULT));
      layer.pan = std::clamp(sum(GEN_PAN, 0), -500, 500) / 1000.0;
      layer.side = type & SAMPLE_LEFT ? SF2_LEFT : type & SAMPLE_RIGHT ? SF2_RIGHT : SF2_MONO;
      links->push_back({sampleId, LoadLe16(s + 42)});
      layers->push_back(std::move(layer));
    }
    return true;
  }

  bool Instrument(int program, const char* name, const std::vector<const Generators*>& presetZones,
                  const Generators& presetGlobal, InsInstrumentData* out) {
    const int key = options.KeyFor(program);
    std::vector<Sf2Layer> layers;
    std::vector<std::pair<uint32_t, uint32_t>> links;  // each layer's sample and the sample it is linked to
    // The zones that sound at the key; a font that has none there gives its first ones.
    for (bool orFirst : {false, true}) {
      for (const Generators* zone : presetZones)
        if (layers.empty() || !orFirst)
          if (!Layers(program, key, orFirst, *zone, presetGlobal, &layers, &links)) return false;
      if (!layers.empty()) break;
    }
    if (layers.empty()) return Fail(program, "has only samples of a synthesizer's memory");
    // A left or right sample without its partner among the layers is heard in the middle.
    for (size_t i = 0; i < layers.size(); i++) {
      bool paired = false;
      for (size_t j = 0; j < layers.size(); j++)
        paired = paired || (layers[j].side != layers[i].side && layers[j].side != SF2_MONO &&
                            links[j].first == links[i].second);
      if (!paired) layers[i].side = SF2_MONO;
    }
    Sf2BakedSample baked;
    std::string why;
    if (!BakeLayers(layers, std::pow(10.0, options.gainDb / 20), &baked, &why))
      return Fail(program, why.c_str());
    InsInstrumentData& ins = *out;
    ins.record = InsDefaultRecord(name);
    InsRecord& r = ins.record;
    r.program = program;
    r.bits = 16;
    r.stereo = baked.stereo ? 1 : 0;
    r.baseRate = int32_t(std::lround(baked.rate * std::pow(2.0, (69 - key) / 12.0)));
    r.loopMode = baked.loops ? 1 : 0;
    r.loopStart = baked.loopStart;
    r.loopEnd = baked.loopEnd;
    SetRelease(r, baked.release, options.velocity);
    r.decayStep = 0;  // the sample holds the decay
    ins.sample.resize(baked.values.size() * 2);
    for (size_t k = 0; k < baked.values.size(); k++) {
      uint16_t v = uint16_t(baked.values[k]);
      ins.sample[2 * k] = uint8_t(v);
      ins.sample[2 * k + 1] = uint8_t(v >> 8);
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
    Zones zones = ReadZones(font.pbag, font.pgen, Chunk{}, LoadLe16(h + 24), LoadLe16(h + 24 + PHDR_SIZE),
                            GEN_INSTRUMENT);
    std::vector<const Generators*> picked = PickZones(zones, options.KeyFor(program), options.velocity, true);
    if (picked.empty()) return importer.Fail(program, "has a preset without instruments");
    InsInstrumentData instrument;
    if (!importer.Instrument(program, name, picked, zones.global, &instrument)) return false;
    instruments->push_back(std::move(instrument));
  }
  return true;
}
