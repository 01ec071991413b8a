/*
 * Turns the tables of a map into the bytes of a BSP file. One Put overload per record type writes
 * the fields one by one in file order, so the result does not depend on struct padding or the
 * host's byte order. Records runs a table through its overload, Textures lays out the mip textures
 * with their offsets, and BuildBsp joins the lumps behind a header that locates each one.
 * BuildPalette makes the separate colour table.
 */
#include "lib/bsp_writer.h"

#include <cstdlib>

#include "core/byte_order.h"
#include "lib/byte_out.h"

namespace {

void Put(ByteOut& o, const BspPlane& p) {
  o.Floats(p.normal, 3);
  o.F32(p.dist);
  o.I32(p.type);
}

void Put(ByteOut& o, const BspVertex& v) { o.Floats(v.p, 3); }

void Put(ByteOut& o, const BspNode& n) {
  o.I32(n.planenum);
  // The cast keeps the bits of a negative child, so -1 is written as FF FF.
  for (int16_t c : n.children) o.U16(static_cast<uint16_t>(c));
  for (int16_t v : n.mins) o.U16(static_cast<uint16_t>(v));
  for (int16_t v : n.maxs) o.U16(static_cast<uint16_t>(v));
  o.U16(n.firstface);
  o.U16(n.numfaces);
}

void Put(ByteOut& o, const BspTexInfo& t) {
  // Both rows of vecs go out in one run of 8 floats, which relies on their lying next to each
  // other in memory.
  o.Floats(&t.vecs[0][0], 8);
  o.I32(t.miptex);
  o.I32(t.flags);
}

// The fields come to 2 + 2 + 4 + 2 + 2 + 4 + 4 = 20 bytes; a field added or widened here trips the
// size check in Records.
void Put(ByteOut& o, const BspFace& f) {
  o.U16(f.planenum);
  o.U16(f.side);
  o.I32(f.firstedge);
  o.U16(f.numedges);
  o.U16(f.texinfo);
  o.bytes.insert(o.bytes.end(), f.styles, f.styles + 4);
  o.I32(f.lightofs);
}

void Put(ByteOut& o, const BspClipNode& n) {
  o.I32(n.planenum);
  o.U16(static_cast<uint16_t>(n.children[0]));
  o.U16(static_cast<uint16_t>(n.children[1]));
}

void Put(ByteOut& o, const BspLeaf& l) {
  o.I32(l.contents);
  o.I32(l.visofs);
  for (int16_t v : l.mins) o.U16(static_cast<uint16_t>(v));
  for (int16_t v : l.maxs) o.U16(static_cast<uint16_t>(v));
  o.U16(l.firstmarksurface);
  o.U16(l.nummarksurfaces);
  o.bytes.insert(o.bytes.end(), l.ambient, l.ambient + 4);
}

// The element type alone picks the width: marksurfaces take two bytes each, surfedges four with
// their sign kept.
void Put(ByteOut& o, uint16_t v) { o.U16(v); }
void Put(ByteOut& o, int32_t v) { o.I32(v); }

void Put(ByteOut& o, const BspEdge& e) {
  o.U16(e.v[0]);
  o.U16(e.v[1]);
}

void Put(ByteOut& o, const BspModel& m) {
  o.Floats(m.mins, 3);
  o.Floats(m.maxs, 3);
  o.Floats(m.origin, 3);
  for (int32_t h : m.headnode) o.I32(h);
  o.I32(m.visleafs);
  o.I32(m.firstface);
  o.I32(m.numfaces);
}

// A table's records; each takes the bytes the loader counts for its lump.
template <typename T>
std::vector<unsigned char> Records(BspLump lump, const std::vector<T>& table) {
  ByteOut o;
  for (const T& r : table) Put(o, r);
  // A loader finds the number of records by dividing the lump's length by the record size, so a
  // Put that writes a wrong size would shift every later record. Three planes of 20 bytes must
  // give 60.
  if (o.bytes.size() != table.size() * static_cast<size_t>(BSP_RECORD_SIZE[lump])) std::abort();
  return o.bytes;
}

// The mip texture lump: count, the records' offsets, then each record (name,
// size, the four mips' offsets from the record) followed by its pixels.
std::vector<unsigned char> Textures(const std::vector<BspMipTexture>& textures) {
  ByteOut o;
  o.I32(static_cast<int32_t>(textures.size()));
  // Offsets count from the start of the lump, and the first record follows the count and the
  // offset table. With two textures the first is at 4 + 4 * 2 = 12; if its mips hold 256, 64, 16
  // and 4 bytes, the second is at 12 + 40 + 340 = 392.
  int32_t at = 4 + 4 * static_cast<int32_t>(textures.size());
  for (const BspMipTexture& t : textures) {
    o.I32(at);
    at += 40;
    for (const auto& mip : t.mips) at += static_cast<int32_t>(mip.size());
  }
  for (const BspMipTexture& t : textures) {
    o.Name(t.name, BSP_TEXTURE_NAME);
    o.I32(t.width);
    o.I32(t.height);
    // Mip offsets count from the record's own start, past its 40 bytes of fields: 40, 296, 360 and
    // 376 for those same sizes.
    int32_t mipAt = 40;
    for (const auto& mip : t.mips) {
      o.I32(mipAt);
      mipAt += static_cast<int32_t>(mip.size());
    }
    for (const auto& mip : t.mips) o.bytes.insert(o.bytes.end(), mip.begin(), mip.end());
  }
  return o.bytes;
}

}  // namespace

std::vector<unsigned char> BuildBsp(const BspFileData& map) {
  std::vector<unsigned char> lumps[BSP_LUMP_COUNT];
  lumps[LUMP_ENTITIES].assign(map.entities.begin(), map.entities.end());
  lumps[LUMP_ENTITIES].push_back(0);
  lumps[LUMP_PLANES] = Records(LUMP_PLANES, map.planes);
  lumps[LUMP_TEXTURES] = Textures(map.textures);
  lumps[LUMP_VERTICES] = Records(LUMP_VERTICES, map.vertices);
  lumps[LUMP_VISIBILITY] = map.visibility;
  lumps[LUMP_NODES] = Records(LUMP_NODES, map.nodes);
  lumps[LUMP_TEXINFO] = Records(LUMP_TEXINFO, map.texinfo);
  lumps[LUMP_FACES] = Records(LUMP_FACES, map.faces);
  lumps[LUMP_LIGHTING] = map.lighting;
  lumps[LUMP_CLIPNODES] = Records(LUMP_CLIPNODES, map.clipnodes);
  lumps[LUMP_LEAVES] = Records(LUMP_LEAVES, map.leaves);
  lumps[LUMP_MARKSURFACES] = Records(LUMP_MARKSURFACES, map.marksurfaces);
  lumps[LUMP_EDGES] = Records(LUMP_EDGES, map.edges);
  lumps[LUMP_SURFEDGES] = Records(LUMP_SURFEDGES, map.surfedges);
  lumps[LUMP_MODELS] = Records(LUMP_MODELS, map.models);

  std::vector<unsigned char> out(BSP_HEADER_SIZE, 0);
  StoreLe32(out.data(), static_cast<uint32_t>(BSP_VERSION));
  for (int32_t i = 0; i < BSP_LUMP_COUNT; ++i) {
    while (out.size() % 4) out.push_back(0);
    // Entry i is the offset and length at 4 + 8 * i. The offset is read after padding and the
    // length comes from the lump itself, so pad bytes belong to no lump: 6 bytes at 124 end at
    // 130, and the next lump starts at 132.
    StoreLe32(out.data() + 4 + 8 * i, static_cast<uint32_t>(out.size()));
    StoreLe32(out.data() + 8 + 8 * i, static_cast<uint32_t>(lumps[i].size()));
    out.insert(out.end(), lumps[i].begin(), lumps[i].end());
  }
  return out;
}

std::vector<unsigned char> BuildPalette(const std::vector<uint32_t>& colours) {
  std::vector<unsigned char> out;
  for (size_t i = 0; i < 256; ++i) {
    // Missing colours become black and those past 256 are ignored, so the size is fixed at 768
    // bytes.
    const uint32_t c = i < colours.size() ? colours[i] : 0;
    out.push_back(static_cast<unsigned char>(c >> 16));
    out.push_back(static_cast<unsigned char>(c >> 8));
    out.push_back(static_cast<unsigned char>(c));
  }
  return out;
}
