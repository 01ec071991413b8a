// RenderTexture: one face surface into the surface cache, a block of h + 2
// rows of W texels. Image rows carry their w texels and W - w copies of their
// first texel (where column -1 wraps to); the row above the image repeats its
// first row, the row below it its last one. The world-face filler reads no row
// outside the block (see PdDrawPolyNearest).

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "bsp/bsp_world.h"
#include "bsp/surface.h"
#include "core/engine_exception.h"

namespace {

// Texture wrap by the non-negative remainder: the same texels as a mask for
// powers of two, and right for sides that are multiples of 16 only.
int32_t Wrap(int32_t v, int32_t n) { return ((v % n) + n) % n; }

// Pads image row columns w ... W - 1 with the row's first texel.
void PadRow(uint32_t* row, int32_t w, int32_t W) { std::fill(row + w, row + W, row[0]); }

// A constant level repeats the texture: a row repeats itself every texture
// width and the rows repeat every texture height, so only the first of each
// are looked up and the rest copied (padding included).
void FillConstant(const SurfaceSource& src, const uint32_t* colours, const int32_t* column, uint32_t* rows,
                  int32_t W) {
  const int32_t period = src.textureWidth, looked = std::min(src.w, period);
  const int32_t distinct = std::min(src.h, src.textureHeight);
  for (int32_t y = 0; y < distinct; ++y) {
    const uint8_t* texels = src.texture + Wrap(src.t0 + y, src.textureHeight) * src.textureWidth;
    uint32_t* out = rows + y * W;
    for (int32_t x = 0; x < looked; ++x) out[x] = colours[texels[column[x]]];
    for (int32_t x = looked; x < src.w; x += period)
      std::memcpy(out + x, out + x - period, static_cast<size_t>(std::min(period, src.w - x)) * 4);
    PadRow(out, src.w, W);
  }
  for (int32_t y = distinct; y < src.h; ++y)
    std::memcpy(rows + y * W, rows + (y - src.textureHeight) * W, static_cast<size_t>(W) * 4);
}

// The level of an 8.8 light value: the rounded-down step can take a value
// next to level 0 just below it.
inline int32_t LightLevel(int32_t value) { return value < 0 ? 0 : (value >> 8) & 0xFF; }

// The first (n / 4) * 4 texels of a lit run with SSE2, four levels at a time
// (the same levels as LightLevel); returns how many it drew.
int32_t LitRunSse2(const uint32_t* brightmap, const uint8_t* run, uint32_t* out, int32_t n, int32_t value,
                   int32_t step) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), byte = _mm_set1_epi32(0xFF);
  __m128i values = _mm_setr_epi32(value, value + step, value + 2 * step, value + 3 * step);
  const __m128i step4 = _mm_set1_epi32(4 * step);
  int32_t c = 0;
  for (; c + 4 <= n; c += 4) {
    const __m128i level =
        _mm_andnot_si128(_mm_srai_epi32(values, 31), _mm_and_si128(_mm_srai_epi32(values, 8), byte));
    int32_t four;
    std::memcpy(&four, run + c, 4);
    const __m128i texels = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(four), zero), zero);
    alignas(16) int32_t at[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(at), _mm_add_epi32(_mm_slli_epi32(level, 8), texels));
    out[c] = brightmap[at[0]];
    out[c + 1] = brightmap[at[1]];
    out[c + 2] = brightmap[at[2]];
    out[c + 3] = brightmap[at[3]];
    values = _mm_add_epi32(values, step4);
  }
  return c;
#else
  (void)brightmap, (void)run, (void)out, (void)n, (void)value, (void)step;
  return 0;
#endif
}

// Light samples are one per block corner, rows of (w / B) bytes.
void FillLit(const SurfaceSource& src, const uint32_t* brightmap, const int32_t* column, uint32_t* rows,
             int32_t W) {
  const int32_t shift = 4 - src.mip;
  const int32_t B = 1 << shift;
  const int32_t scale = 256 / B;
  const int32_t across = src.w / B, down = src.h / B;
  const int32_t stride = across;
  const int32_t samples = across * down;
  // Past the end (the bottom row of blocks, and the right samples of the last
  // block, which would be the next row's first): the same column of the last row.
  const auto sample = [&](int32_t k) {
    return static_cast<int32_t>(src.light[k < samples ? k : samples - stride + (k - samples) % stride]);
  };
  const uint8_t* texelRows[16];  // the texture rows of one row of blocks (B <= 16)
  for (int32_t j = 0; j < down; ++j) {
    for (int32_t r = 0; r < B; ++r)
      texelRows[r] = src.texture + Wrap(src.t0 + j * B + r, src.textureHeight) * src.textureWidth;
    for (int32_t i = 0; i < across; ++i) {
      const int32_t k = j * stride + i;
      const int32_t tl = sample(k), tr = sample(k + 1), bl = sample(k + stride), br = sample(k + stride + 1);
      int32_t left = tl * 256;
      const int32_t leftStep = (bl - tl) * scale;
      int32_t step = (tr - tl) * scale;
      const int32_t stepStep = ((br - tr - bl + tl) * scale) >> shift;
      const int32_t* col = column + i * B;
      // The block's texels are one run of the texture row unless it wraps inside the block.
      const bool straight = col[0] + B <= src.textureWidth;
      for (int32_t r = 0; r < B; ++r) {
        const uint8_t* texels = texelRows[r];
        uint32_t* out = rows + (j * B + r) * W + i * B;
        int32_t value = left;
        if (straight) {
          const uint8_t* run = texels + col[0];
          int32_t c = LitRunSse2(brightmap, run, out, B, value, step);
          for (value += c * step; c < B; ++c) {
            out[c] = brightmap[LightLevel(value) * 256 + run[c]];
            value += step;
          }
        } else {
          for (int32_t c = 0; c < B; ++c) {
            out[c] = brightmap[LightLevel(value) * 256 + texels[col[c]]];
            value += step;
          }
        }
        left += leftStep;
        step += stepStep;
      }
    }
  }
}

}  // namespace

int RenderTexture(const SurfaceSource& src, TexCache& record) {
  const BspWorld& world = bspWorld;
  if (src.textureWidth < 2 || src.textureWidth > 512 || src.textureHeight < 2 || src.textureHeight > 512) {
    EngineExceptionf("wrong tex-size! %i - %i", src.textureWidth, src.textureHeight);
    return 0;
  }
  if (!src.texture) {
    EngineExceptionf("tex is null!");
    return 0;
  }
  if (src.w < 1 || src.h < 1) {
    EngineExceptionf("w/h <= 0 in RenderTexture!");
    return 0;
  }
  if (src.light && (src.mip < 0 || src.mip > 3)) {
    EngineExceptionf("illegal mip-level!");
    return 0;
  }
  const int32_t W = Pow2Size(src.w), H = Pow2Size(src.h);
  if (!W || !H) return 0;
  uint32_t* block = static_cast<uint32_t*>(
      CacheInsert(bspWorld.cache, static_cast<int32_t>(SurfaceBlockBytes(src.w, src.h)), record));
  if (!block) return 0;  // the cache has raised its exception
  record.W = W;
  record.H = H;
  record.h = src.h;
  record.pixels = block + W;

  int32_t column[SURFACE_MAX_SIDE];
  column[0] = Wrap(src.s0, src.textureWidth);
  for (int32_t x = 1; x < src.w; ++x)
    column[x] = column[x - 1] + 1 == src.textureWidth ? 0 : column[x - 1] + 1;
  uint32_t* rows = record.pixels;
  if (src.light) {
    FillLit(src, world.brightmap, column, rows, W);
    for (int32_t y = 0; y < src.h; ++y) PadRow(rows + y * W, src.w, W);
  } else {
    FillConstant(src, world.brightmap + (src.level & 0xFF) * 256, column, rows, W);
  }
  std::memcpy(rows - W, rows, static_cast<size_t>(W) * 4);
  std::memcpy(rows + src.h * W, rows + (src.h - 1) * W, static_cast<size_t>(W) * 4);
  return 1;
}

int64_t SurfaceBlockBytes(int32_t w, int32_t h) {
  int32_t W = 2;
  while (W < w) W <<= 1;
  return (int64_t{h} + 2) * W * 4;
}

int32_t ChooseMip(float zmin) {
  if (zmin < 128.0f) return 0;
  if (zmin < 320.0f) return 1;
  if (zmin < 720.0f) return 2;
  return 3;
}

void DelTex(int32_t key) {
  BspWorld& w = bspWorld;
  TexCache& record = w.tex_cache[key];
  if (!record.pixels) return;
  SurfaceCache& cache = w.cache;
  if (record.descriptor < 0 || record.descriptor >= cache.count ||
      cache.descriptors[record.descriptor].owner != &record.pixels) {
    EngineExceptionf("error in cache (DelTex), !=");
    return;
  }
  CacheDescriptor* d = &cache.descriptors[record.descriptor];
  d->owner = nullptr;
  record.pixels = nullptr;
  if (!CacheFree(cache, d)) return;
  if (cache.count != record.descriptor) EngineExceptionf("error in cache (DelTex), !=");
}
