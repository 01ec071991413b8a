// ReadBspFile and FreeBsp: the load steps in their order, the lump tables
// converted field by field from the file held in memory.

#include "bsp/bsp_loader.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "bsp/bsp_load_context.h"
#include "bsp/bsp_report.h"
#include "core/byte_order.h"
#include "core/engine_exception.h"
#include "core/file.h"
#include "core/stackheap.h"
#include "pd3d/byte_cursor.h"

// Turns a map file into the tables of bspWorld, the global that the steps fill and share, and
// releases them again. ReadBspFile sets up the cache, pmem and brightmap, reads the whole file,
// and checks its size, version and lump directory before Load converts the lumps. Load sizes the
// per-vertex, per-face and per-leaf tables from counts read earlier, so its steps depend on their
// order. A Load step that fails leaves its blocks in bspWorld, and ReadBspFile then has FreeBsp
// clear the half-filled world. The loaded flag is set last.
BspWorld bspWorld;

// The world is large (the cache's descriptor table): rebuilt in place, not
// through a temporary.
void BspWorldReset() { new (&bspWorld) BspWorld(); }

namespace {

// At least one byte, so that an empty table still has a block of its own.
template <typename T>
T* Allocate(int64_t count) {
  // The product is formed in 64 bits and compared with the heap size before it is narrowed, so a
  // huge count yields null instead of a wrapped, too small block.
  const int64_t bytes = count * static_cast<int64_t>(sizeof(T));
  if (bytes > STACK_HEAP_SIZE) return nullptr;
  return static_cast<T*>(pmalloc(static_cast<int32_t>(bytes > 0 ? bytes : 1)));
}

template <typename T>
void Release(T*& block) {
  // Skipping null and clearing the pointer lets FreeBsp run on a partly loaded world, or twice in
  // a row.
  if (block) pfree(block);
  block = nullptr;
}

template <typename T>
void Release(BspTable<T>& table) {
  Release(table.data);
  table.count = 0;
}

// The cursor delivers the 16 bits unsigned; the cast restores the sign. 0xFFFF becomes -1, which
// as a node child means leaf ~(-1) = 0.
int16_t I16(ByteCursor& c) {
  uint32_t v = 0;
  c.U16(v);
  return static_cast<int16_t>(v);
}

uint16_t U16(ByteCursor& c) {
  uint32_t v = 0;
  c.U16(v);
  return static_cast<uint16_t>(v);
}

int32_t I32(ByteCursor& c) {
  int32_t v = 0;
  c.I32(v);
  return v;
}

// Each Parse must consume exactly the BSP_RECORD_SIZE of its lump, in file order, because
// ReadTable does not reposition the cursor between records. A node, for example, takes 4 + 4 + 6 +
// 6 + 2 + 2 = 24 bytes.
void Parse(ByteCursor& c, BspVertex& v) { c.Floats(v.p, 3); }

void Parse(ByteCursor& c, BspPlane& p) {
  c.Floats(p.normal, 3);
  c.F32(p.dist);
  p.type = I32(c);
}

void Parse(ByteCursor& c, BspNode& n) {
  n.planenum = I32(c);
  for (int16_t& child : n.children) child = I16(c);
  for (int16_t& v : n.mins) v = I16(c);
  for (int16_t& v : n.maxs) v = I16(c);
  n.firstface = U16(c);
  n.numfaces = U16(c);
}

void Parse(ByteCursor& c, BspLeaf& l) {
  l.contents = I32(c);
  l.visofs = I32(c);
  for (int16_t& v : l.mins) v = I16(c);
  for (int16_t& v : l.maxs) v = I16(c);
  l.firstmarksurface = U16(c);
  l.nummarksurfaces = U16(c);
  c.Bytes(l.ambient, 4);
}

void Parse(ByteCursor& c, uint16_t& v) { v = U16(c); }
void Parse(ByteCursor& c, int32_t& v) { v = I32(c); }

void Parse(ByteCursor& c, BspFace& f) {
  f.planenum = U16(c);
  f.side = U16(c);
  f.firstedge = I32(c);
  f.numedges = U16(c);
  f.texinfo = U16(c);
  c.Bytes(f.styles, 4);
  f.lightofs = I32(c);
}

void Parse(ByteCursor& c, BspEdge& e) {
  e.v[0] = U16(c);
  e.v[1] = U16(c);
}

void Parse(ByteCursor& c, BspClipNode& n) {
  n.planenum = I32(c);
  n.children[0] = I16(c);
  n.children[1] = I16(c);
}

void Parse(ByteCursor& c, BspTexInfo& t) {
  c.Floats(&t.vecs[0][0], 8);
  t.miptex = I32(c);
  t.flags = I32(c);
}

void Parse(ByteCursor& c, BspModel& m) {
  c.Floats(m.mins, 3);
  c.Floats(m.maxs, 3);
  c.Floats(m.origin, 3);
  for (int32_t& h : m.headnode) h = I32(c);
  m.visleafs = I32(c);
  m.firstface = I32(c);
  m.numfaces = I32(c);
}

// A lump's block could not be had: the engine exception, then the step's label.
bool LumpOutOfMemory(const char* label) {
  EngineException("Error loading BSP! Out of mem.");
  BspLoadLabel(label);
  return false;
}

// One lump into its table: count = length / record size (a remainder is not read).
template <typename T>
bool ReadTable(const BspLoadContext& ctx, BspLump lump, BspTable<T>& table, const char* label) {
  // A vertex lump of 50 bytes gives 50 / 12 = 4 records, and its last 2 bytes are ignored.
  const int32_t count = bspWorld.lumpLength[lump] / BSP_RECORD_SIZE[lump];
  table.data = Allocate<T>(count);
  if (!table.data) return LumpOutOfMemory(label);
  table.count = count;
  ByteCursor cursor{ctx.data, ctx.size, bspWorld.lumpOffset[lump]};
  for (int32_t i = 0; i < count; ++i) Parse(cursor, table.data[i]);
  return true;
}

template <typename T>
bool AllocateFilled(T*& block, int64_t count, T value, const char* label) {
  block = Allocate<T>(count);
  if (!block) return BspLoadLabel(label), false;
  for (int64_t i = 0; i < count; ++i) block[i] = value;
  return true;
}

bool ReadHeader(const BspLoadContext& ctx) {
  BspWorld& w = bspWorld;
  for (int32_t i = 0; i < BSP_LUMP_COUNT; ++i) {
    // Directory entry i starts at byte 4 + 8 * i, after the version: the vertex lump (3) has its
    // offset at 28 and its length at 32.
    const int32_t offset = static_cast<int32_t>(LoadLe32(ctx.data + 4 + 8 * i));
    const int32_t length = static_cast<int32_t>(LoadLe32(ctx.data + 8 + 8 * i));
    // The sum is taken in 64 bits so that a large offset plus length cannot wrap below the file
    // size. Later steps copy from these ranges without testing them again.
    if (offset < 0 || length < 0 || static_cast<int64_t>(offset) + length > ctx.size) {
      BspRefuse(ctx.name, "%s lump (offset %i, length %i) lies outside the file of %i bytes",
                BSP_LUMP_NAME[i], offset, length, ctx.size);
      return false;
    }
    w.lumpOffset[i] = offset;
    w.lumpLength[i] = length;
  }
  return true;
}

bool ReadLight(const BspLoadContext& ctx) {
  BspWorld& w = bspWorld;
  const int32_t length = w.lumpLength[LUMP_LIGHTING];
  // An unlit map: every face draws at the plain level, as unlit maps are drawn elsewhere.
  if (length < 1) return true;
  w.lightmap = Allocate<uint8_t>(static_cast<int64_t>(length) + BSP_LIGHT_SPARE);
  if (!w.lightmap) return LumpOutOfMemory("lightmap\n");
  w.oldlightmap = Allocate<uint8_t>(static_cast<int64_t>(length) + BSP_LIGHT_SPARE);
  if (!w.oldlightmap) return BspLoadLabel("oldlightmap\n"), false;
  w.lightBytes = length;
  std::memset(w.lightmap + length, 0, BSP_LIGHT_SPARE);
  std::memcpy(w.lightmap, ctx.data + w.lumpOffset[LUMP_LIGHTING], static_cast<size_t>(length));
  // The spare bytes are inverted too: their zeros become 255, the darkest level. A light byte of
  // 60 becomes 195, the plain level.
  for (int32_t i = 0; i < length + BSP_LIGHT_SPARE; ++i)
    w.lightmap[i] = static_cast<uint8_t>(255 - w.lightmap[i]);
  std::memcpy(w.oldlightmap, w.lightmap, static_cast<size_t>(length) + BSP_LIGHT_SPARE);
  return true;
}

// Light pointers after the indices were checked (an offset past the lump is refused there).
void PointFaceLight() {
  BspWorld& w = bspWorld;
  for (int32_t f = 0; f < w.faces.count; ++f) {
    const int32_t ofs = w.faces[f].lightofs;
    // Both pointers stay null for a face without light data and for every face of an unlit map;
    // DrawFace then passes no light data and the surface gets its constant level.
    const bool lit = ofs >= 0 && w.lightmap;
    w.face_oldlightmap[f] = lit ? w.oldlightmap + ofs : nullptr;
    w.face_lightmap[f] = lit ? w.lightmap + ofs : nullptr;
  }
}

bool ReadVisibility(const BspLoadContext& ctx) {
  BspWorld& w = bspWorld;
  const int32_t leaves = w.leaves.count;
  const int32_t length = w.lumpLength[LUMP_VISIBILITY];
  // Without visibility data every leaf starts as visible, and vislist stays null. The leaf table
  // must have been read by now, since its count sizes this one.
  if (!AllocateFilled<uint8_t>(w.visible, leaves, length < 1 ? 1 : 0, "visible\n")) return false;
  if (length < 1) return true;
  w.vislist = Allocate<uint8_t>(length);
  if (!w.vislist) return LumpOutOfMemory("vislist\n");
  std::memcpy(w.vislist, ctx.data + w.lumpOffset[LUMP_VISIBILITY], static_cast<size_t>(length));
  w.visBytes = length;
  return true;
}

bool ReadFaceTables() {
  BspWorld& w = bspWorld;
  const int32_t n = w.faces.count;
  if (!AllocateFilled<uint8_t*>(w.face_oldlightmap, n, nullptr, "face_oldlightmap\n")) return false;
  if (!AllocateFilled<uint8_t*>(w.face_lightmap, n, nullptr, "face_lightmap\n")) return false;
  if (!AllocateFilled<uint8_t*>(w.face_light, n, nullptr, "face_lightmap\n")) return false;
  // Stamps start at -1 because the first draw has frameStamp 0: a zero here would make faces look
  // marked by a light. The same holds for fdraw, where faces would be skipped as already drawn,
  // and for vtx_is_rotated, where untransformed vertices would be used.
  if (!AllocateFilled<int32_t>(w.face_lightflag, n, -1, "face_lightflag\n")) return false;
  return true;
}

bool ReadSurfaceTables() {
  BspWorld& w = bspWorld;
  const int32_t n = w.faces.count;
  // One entry per face and mip, at face * 4 + mip: face 10 at mip 2 is entry 42.
  const int64_t keys = static_cast<int64_t>(n) * BSP_MIPS;
  const auto fail = [n](const char* label) {
    BspLoadLabel(label);
    std::printf("tex_nr = %i\n", 4 * n);
    return false;
  };
  // Null pixels mean that no surface is cached, so the first draw builds one.
  if (!AllocateFilled<TexCache>(w.tex_cache, keys, TexCache{0, 0, nullptr, 0, 0}, ""))
    return fail("tex_cache\n");
  if (!AllocateFilled<TexAlign>(w.tex_align, keys, TexAlign{}, "")) return fail("tex_align\n");
  if (!AllocateFilled<int32_t>(w.uvindex, keys, 0, "")) return fail("uvindex\n");
  if (!AllocateFilled<int32_t>(w.fdraw, n, -1, "fdraw\n")) {
    std::printf("face_nr = %i\n", n);
    return false;
  }
  return true;
}

int Load(const BspLoadContext& ctx) {
  BspWorld& w = bspWorld;
  if (!ReadTable(ctx, LUMP_VERTICES, w.vertices, "vtx\n")) return BSP_FAILED;
  if (!AllocateFilled<float>(w.rotated_vtx, static_cast<int64_t>(w.vertices.count) * 3, 0.0f,
                             "rotated_vtx\n"))
    return BSP_FAILED;
  if (!AllocateFilled<int32_t>(w.vtx_is_rotated, w.vertices.count, -1, "vtx_is_rotated\n")) return BSP_FAILED;
  if (!ReadTable(ctx, LUMP_NODES, w.nodes, "node\n") || !ReadTable(ctx, LUMP_PLANES, w.planes, "plane\n") ||
      !ReadTable(ctx, LUMP_LEAVES, w.leaves, "leaf\n") ||
      !ReadTable(ctx, LUMP_MARKSURFACES, w.marksurfaces, "marksurface\n") ||
      !ReadTable(ctx, LUMP_FACES, w.faces, "face\n"))
    return BSP_FAILED;
  if (!ReadFaceTables() || !ReadLight(ctx)) return BSP_FAILED;
  if (!ReadTable(ctx, LUMP_SURFEDGES, w.surfedges, "surfedge\n") ||
      !ReadTable(ctx, LUMP_EDGES, w.edges, "edge\n") ||
      !ReadTable(ctx, LUMP_CLIPNODES, w.clipnodes, "clipnode\n") ||
      !ReadTable(ctx, LUMP_TEXINFO, w.texinfo, "texinfo\n") ||
      !ReadTable(ctx, LUMP_MODELS, w.models, "model\n"))
    return BSP_FAILED;
  if (!ReadSurfaceTables() || !ReadVisibility(ctx)) return BSP_FAILED;
  w.tex_pos = Allocate<TexPos>(BSP_MAX_TEXTURES);
  if (!w.tex_pos) return BspLoadLabel("\ntex_pos"), BSP_FAILED;
  // Records that no texture fills keep null mips, which DrawFace takes as nothing to draw.
  std::memset(w.tex_pos, 0, sizeof(TexPos) * BSP_MAX_TEXTURES);
  if (!ReadTextures(ctx)) return BspLoadLabel("Texture-load error!\n"), BSP_FAILED;
  // This has to come before PointFaceLight, which turns file offsets into pointers without a test
  // of its own.
  if (!CheckBspIndices(ctx)) return BSP_FAILED;
  PointFaceLight();
  for (int32_t f = 0; f < w.faces.count; ++f)
    for (int32_t m = 0; m < BSP_MIPS; ++m) CalcTexAlign(f, m);
  if (!CheckLightExtents(ctx)) return BSP_FAILED;
  if (!CalcSurfaceCoords()) return BspLoadLabel("\ncalc uv"), BSP_FAILED;
  w.frameStamp = 0;
  return BSP_LOADED;
}

}  // namespace

// Release an earlier map with FreeBsp before calling this: the steps overwrite the table pointers
// without freeing the old blocks.
int ReadBspFile(const char* name) {
  BspWorld& w = bspWorld;
  // Only BspRefuse fills this text, so a missing file or a wrong version leaves it empty and is
  // told apart by the result code.
  w.refusal[0] = 0;
  if (!CacheInit(w.cache, SURFACE_CACHE_SIZE)) return BspLoadLabel("heap mem error!\n"), BSP_FAILED;
  if (!PmemInit(w.pmem, PMEM_SIZE)) {
    FreeBsp();
    return BspLoadLabel("perm mem error!\n"), BSP_FAILED;
  }
  FileHandle* file = FileOpen(name, "rb");
  if (!file) {
    FreeBsp();
    BspLoadLabel("File not found!\n\a");
    return BSP_NOT_FOUND;
  }
  int result = BSP_FAILED;
  unsigned char* data = nullptr;
  int32_t size = 0;
  if (BuildBrightmap("palette.lmp")) {
    FileSeek(file, 0, 0);
    data = FileReadAll(file, &size);
    const BspLoadContext ctx{name, data, size};
    // This test must come first, since the version and directory are read straight from data. With
    // size still 0 it also keeps a null data from being dereferenced.
    if (size < BSP_HEADER_SIZE) {
      BspRefuse(name, "file of %i bytes is shorter than the %i-byte header", size, BSP_HEADER_SIZE);
    } else if ((w.version = static_cast<int32_t>(LoadLe32(data))) != BSP_VERSION) {
      BspLoadLabel("Wrong file-version! Only 0x1D supported!\n");
      result = BSP_WRONG_VERSION;
    } else if (ReadHeader(ctx)) {
      result = Load(ctx);
    }
  }
  FileClose(file);
  // The tables hold converted values and the light and visibility bytes are copies, so the file's
  // block can go. A new step must not keep pointers into ctx.data.
  if (data) pfree(data);
  if (result != BSP_LOADED) {
    FreeBsp();
    return result;
  }
  w.loaded = 1;
  return BSP_LOADED;
}

// Blocks go in the reverse of the order in which the load takes them. The face light tables only
// point into lightmap and oldlightmap, so just the arrays are freed for them. The refusal text,
// light scale and quiet flag are kept, which lets a caller read the reason after a failed load.
int FreeBsp() {
  BspWorld& w = bspWorld;
  Release(w.surfaceCoords);
  w.surfaceCoordCount = 0;
  Release(w.texturePixels);
  Release(w.tex_pos);
  w.textureCount = 0;
  Release(w.vislist);
  w.visBytes = 0;
  Release(w.visible);
  Release(w.fdraw);
  Release(w.uvindex);
  Release(w.tex_align);
  Release(w.tex_cache);
  Release(w.models);
  Release(w.texinfo);
  Release(w.clipnodes);
  Release(w.edges);
  Release(w.surfedges);
  Release(w.oldlightmap);
  Release(w.lightmap);  // null for an unlit map: nothing to release
  w.lightBytes = 0;
  Release(w.face_lightflag);
  Release(w.face_light);
  Release(w.face_lightmap);
  Release(w.face_oldlightmap);
  Release(w.faces);
  Release(w.marksurfaces);
  Release(w.leaves);
  Release(w.planes);
  Release(w.nodes);
  Release(w.vtx_is_rotated);
  Release(w.rotated_vtx);
  Release(w.vertices);
  Release(w.brightmap);
  PmemRelease(w.pmem);
  CacheRelease(w.cache);
  w.loaded = 0;
  w.lightMode = 0;
  w.frameStamp = 0;
  return 1;
}
