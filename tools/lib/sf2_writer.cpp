/*
 * Builds a SoundFont 2 file in memory as nested RIFF chunks. One pass over the samples fills the
 * sample data and their headers, and one over the presets fills the preset and instrument tables.
 * These tables refer to each other by index, and an entry's range ends where the next entry's
 * begins, so each table closes with a terminal record. Chunk and List then wrap the tables in the
 * order the format lays down.
 */
#include "lib/sf2_writer.h"

#include <cstring>

#include "lib/sf2_generators.h"

namespace {

void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
void PutName(std::vector<uint8_t>& b, const std::string& name) {
  char text[20] = {};
  // Copies at most 19 characters, so the 20-byte field always ends in zero.
  std::strncpy(text, name.c_str(), 19);
  b.insert(b.end(), text, text + 20);
}
std::vector<uint8_t> Chunk(const char* id, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> b(id, id + 4);
  Put32(b, uint32_t(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  // The pad byte keeps the next chunk on an even offset and is not counted in the size written
  // above.
  if (body.size() & 1) b.push_back(0);
  return b;
}
std::vector<uint8_t> List(const char* type, const std::vector<std::vector<uint8_t>>& chunks) {
  std::vector<uint8_t> body(type, type + 4);
  for (const auto& c : chunks) body.insert(body.end(), c.begin(), c.end());
  return Chunk("LIST", body);
}

}  // namespace

// A SoundFont 2 file: each preset in bank 0 with one zone naming its own instrument.
std::vector<uint8_t> BuildSf2(const std::vector<Sf2OutSample>& samples,
                              const std::vector<Sf2OutPreset>& presets) {
  std::vector<uint8_t> smpl, phdr, pbag, pgen, inst, ibag, igen, shdr, mods(10, 0);
  uint32_t at = 0;
  for (const Sf2OutSample& s : samples) {
    PutName(shdr, s.name);
    // Positions count sample values, not bytes, from the start of smpl, and the loop points are
    // shifted to match. After a first sample of 100 values the second starts at 146, so its
    // loopStart of 10 is written as 156.
    Put32(shdr, at);
    Put32(shdr, at + uint32_t(s.values.size()));
    Put32(shdr, at + s.loopStart);
    Put32(shdr, at + s.loopEnd);
    Put32(shdr, s.rate);
    shdr.push_back(60);  // original pitch
    shdr.push_back(0);
    Put16(shdr, s.link);
    Put16(shdr, s.type);
    for (int16_t v : s.values) Put16(smpl, uint16_t(v));
    for (int k = 0; k < 46; k++) Put16(smpl, 0);  // the zeros the format asks after each sample
    // Must count the same 46 zeros as the loop above writes, or every later sample would be found
    // in the wrong place.
    at += uint32_t(s.values.size()) + 46;
  }
  PutName(shdr, "EOS");
  // 20 name bytes and 26 zeros make the 46 bytes of a sample header.
  shdr.resize(shdr.size() + 26, 0);
  uint16_t instBags = 0, instGens = 0;
  for (size_t p = 0; p < presets.size(); p++) {
    PutName(phdr, "preset");
    Put16(phdr, presets[p].program);
    Put16(phdr, 0);
    Put16(phdr, uint16_t(p));
    phdr.resize(phdr.size() + 12, 0);
    // Each preset has one zone with one generator, so preset, zone, generator and instrument all
    // share the number p.
    Put16(pbag, uint16_t(p));
    Put16(pbag, 0);
    Put16(pgen, GEN_INSTRUMENT);
    Put16(pgen, uint16_t(p));
    PutName(inst, "instrument");
    Put16(inst, instBags);
    for (const Sf2OutZone& zone : presets[p].instrumentZones) {
      // Records where the zone's generators start, before they are counted: zones with 3 and 2
      // generators get 0 and 3, and the terminal record gets 5.
      Put16(ibag, instGens);
      Put16(ibag, 0);
      instBags++;
      for (const auto& [op, value] : zone) {
        Put16(igen, op);
        Put16(igen, uint16_t(value));
        instGens++;
      }
    }
  }
  PutName(phdr, "EOP");
  Put32(phdr, 0);
  Put16(phdr, uint16_t(presets.size()));
  phdr.resize(phdr.size() + 12, 0);
  Put16(pbag, uint16_t(presets.size()));
  Put16(pbag, 0);
  Put32(pgen, 0);
  PutName(inst, "EOI");
  // By now instBags is the total number of zones, which closes the last instrument's range.
  Put16(inst, instBags);
  Put16(ibag, instGens);
  Put16(ibag, 0);
  Put32(igen, 0);
  std::vector<uint8_t> ifil;
  Put16(ifil, 2);
  Put16(ifil, 1);
  std::vector<uint8_t> body = {'s', 'f', 'b', 'k'};
  // Both modulator tables hold just their terminal record, the 10 zero bytes of mods.
  for (const auto& part : {List("INFO", {Chunk("ifil", ifil)}), List("sdta", {Chunk("smpl", smpl)}),
                           List("pdta", {Chunk("phdr", phdr), Chunk("pbag", pbag), Chunk("pmod", mods),
                                         Chunk("pgen", pgen), Chunk("inst", inst), Chunk("ibag", ibag),
                                         Chunk("imod", mods), Chunk("igen", igen), Chunk("shdr", shdr)})})
    body.insert(body.end(), part.begin(), part.end());
  return Chunk("RIFF", body);
}
