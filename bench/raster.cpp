// Fill rates of the polygon fillers on 640 x 480 scenes of large triangles
// and of small (about 20 pixel) triangles, beside memcpy of the same number
// of pixels. Plain main: prints one line per filler and scene.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "raster/drivers.h"
#include "raster/fillers.h"
#include "raster/raster.h"

namespace {

constexpr int WIDTH = 640, HEIGHT = 480;
constexpr int TEX_SIZE = 256;

// Holds the attributes in the forms the fillers need, worked out before the timed loops. Across
// the screen u/z, v/z and 1/z vary linearly while u and v do not, hence uvz and w for the
// perspective filler beside plain uv for the affine ones.
struct Triangle {
  float xy[6];
  float uv[6];     // texels * 65536
  float uvz[6];    // perspective form: divided by z
  float w[3];      // 1/z
  float depth[3];  // 2^34 / z
};

// Tiles the screen with cells of the given size, two triangles per cell; z
// rises from 100 at the left to 300 at the right.
std::vector<Triangle> Tile(float cellW, float cellH) {
  std::vector<Triangle> tris;
  // Coordinates are relative to the screen centre, so x starts at -320.5 and y at -239.5. Partial
  // cells are dropped: 6.25 x 6.4 gives 102 columns and 74 rows, 15096 triangles.
  const float left = -WIDTH / 2.0f - 0.5f, top = -HEIGHT / 2.0f + 0.5f;
  const int nx = int(WIDTH / cellW), ny = int((HEIGHT - 1) / cellH);
  auto vertex = [&](Triangle& t, int k, float x, float y) {
    const float z = 100.0f + 200.0f * (x - left) / WIDTH;
    t.xy[2 * k] = x;
    t.xy[2 * k + 1] = y;
    t.uv[2 * k] = (y - top) * 0.37f * TEX_SCALE;
    t.uv[2 * k + 1] = (x - left) * 0.41f * TEX_SCALE;
    t.uvz[2 * k] = t.uv[2 * k] / z;
    t.uvz[2 * k + 1] = t.uv[2 * k + 1] / z;
    t.w[k] = 1.0f / z;
    t.depth[k] = Z_SCALE / z;
  };
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) {
      const float x0 = left + i * cellW, y0 = top + j * cellH;
      const float x1 = x0 + cellW, y1 = y0 + cellH;
      Triangle a, b;
      // Both triangles are listed with the same winding and share the diagonal from (x0, y0) to
      // (x1, y1).
      vertex(a, 0, x0, y0), vertex(a, 1, x0, y1), vertex(a, 2, x1, y1);
      vertex(b, 0, x0, y0), vertex(b, 1, x1, y1), vertex(b, 2, x1, y0);
      tris.push_back(a);
      tris.push_back(b);
    }
  }
  return tris;
}

struct Bench {
  std::vector<uint32_t> frame = std::vector<uint32_t>(WIDTH * HEIGHT, 0x00204060u);
  std::vector<int16_t> zbuf = std::vector<int16_t>(WIDTH * HEIGHT, 0);
  // Target of DrawDepth, kept apart from zbuf, which main hands to the raster state.
  std::vector<int16_t> depthOnly = std::vector<int16_t>(WIDTH * HEIGHT, 0);
  std::vector<uint32_t> texture = std::vector<uint32_t>(TEX_SIZE * TEX_SIZE);
};

using DrawFn = void (*)(Bench&, const Triangle&);

void DrawPersp(Bench& b, const Triangle& t) {
  PdDrawPoly(b.frame.data(), {3, t.xy, t.uvz, nullptr, t.w, nullptr}, {b.texture.data(), TEX_SIZE, TEX_SIZE});
}
void DrawCopy(Bench& b, const Triangle& t) {
  // Takes plain uv with depth, where DrawPersp passes uvz with w; the two forms are scaled
  // differently and cannot be mixed.
  PdDrawPolyLin(b.frame.data(), {3, t.xy, t.uv, nullptr, t.depth, nullptr},
                {b.texture.data(), TEX_SIZE, TEX_SIZE});
}
void DrawHalf(Bench& b, const Triangle& t) {
  PdDrawPolyHalf(b.frame.data(), {3, t.xy, t.uv, nullptr, t.depth, nullptr},
                 {b.texture.data(), TEX_SIZE, TEX_SIZE});
}
void DrawDepth(Bench& b, const Triangle& t) {
  PdDrawPolyZ(b.depthOnly.data(), {3, t.xy, nullptr, nullptr, t.depth, nullptr});
}

// Pixels one pass over the scene draws (each tile pixel once).
int64_t CountPixels(Bench& b, const std::vector<Triangle>& tris) {
  std::vector<int16_t> counter(WIDTH * HEIGHT, 0);
  for (const Triangle& t : tris) {
    // A constant depth above zero marks the pixels drawn in a counter that starts at zero; a pixel
    // hit by two triangles still counts once.
    const float depth[3] = {65536.0f * 1, 65536.0f * 1, 65536.0f * 1};
    PdDrawPolyZ(counter.data(), {3, t.xy, nullptr, nullptr, depth, nullptr});
  }
  int64_t n = 0;
  for (int16_t c : counter) n += c != 0;
  (void)b;
  return n;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Runs whole passes for at least minSeconds; returns seconds per pass.
template <class F>
double TimePasses(F pass, double minSeconds = 0.4) {
  pass();  // warm up
  int passes = 0;
  const auto start = std::chrono::steady_clock::now();
  double elapsed = 0;
  do {
    pass();
    ++passes;
    elapsed = Seconds(std::chrono::steady_clock::now() - start);
  } while (elapsed < minSeconds);
  // The last pass runs to its end, so the time can exceed the minimum: passes of 30 ms stop after
  // 14, and 0.42 s / 14 gives 30 ms again.
  return elapsed / passes;
}

}  // namespace

int main() {
  RasterReset();
  SetRasterViewport(WIDTH, HEIGHT);
  Bench b;
  // The raster state gets a bare pointer into b, so b must outlive the fills and zbuf must not be
  // resized.
  raster.target.zBuffer = b.zbuf.data();
  // The fixed seed gives the same texture in every run; the mask clears the top byte.
  std::mt19937 rng(1);
  for (uint32_t& t : b.texture) t = rng() & 0x00FFFFFFu;

  struct Scene {
    const char* name;
    std::vector<Triangle> tris;
  };
  // The driver test at the end takes the small scene as scenes[1], so the order matters.
  const Scene scenes[] = {
      {"large", Tile(160.0f, 159.5f)},  // 4 x 3 cells: 24 triangles of ~12700 px
      {"small", Tile(6.25f, 6.4f)},     // ~20 px per triangle
  };
  const struct {
    const char* name;
    DrawFn draw;
  } fillers[] = {
      {"perspective (PdDrawPoly)", DrawPersp},
      {"affine copy (PdDrawPolyLin)", DrawCopy},
      {"half blend (PdDrawPolyHalf)", DrawHalf},
      {"depth only (PdDrawPolyZ)", DrawDepth},
  };

  std::printf("raster bench: %d x %d, texture %d x %d, %u hardware threads (single-threaded fill)\n", WIDTH,
              HEIGHT, TEX_SIZE, TEX_SIZE, std::thread::hardware_concurrency());
  for (const Scene& s : scenes) {
    const int64_t pixels = CountPixels(b, s.tris);
    std::printf("\nscene %-5s: %zu triangles, %lld pixels per pass (%.1f px per triangle)\n", s.name,
                s.tris.size(), static_cast<long long>(pixels), double(pixels) / double(s.tris.size()));
    for (const auto& f : fillers) {
      // Seconds for one pass over the whole scene: 300000 pixels in 1 ms print as 300 Mpixel/s.
      const double t = TimePasses([&] {
        for (const Triangle& tri : s.tris) f.draw(b, tri);
      });
      std::printf("  %-28s %8.1f Mpixel/s  %8.2f Mtriangles/s  %7.3f ms per pass\n", f.name,
                  double(pixels) / t / 1e6, double(s.tris.size()) / t / 1e6, t * 1e3);
    }
    std::vector<uint32_t> copy(static_cast<size_t>(pixels));
    std::vector<uint32_t> source(static_cast<size_t>(pixels), 1u);
    const double t = TimePasses([&] {
      std::memcpy(copy.data(), source.data(), size_t(pixels) * 4);
      // An empty asm that claims to read the copy and touch memory stops the compiler from
      // dropping a memcpy whose result nothing uses.
      asm volatile("" : : "r"(copy.data()) : "memory");
    });
    std::printf("  %-28s %8.1f Mpixel/s  (%.2f GB/s)\n", "memcpy, same pixel count", double(pixels) / t / 1e6,
                double(pixels) * 4 / t / 1e9);
  }

  // Whole driver path for small triangles: clip tests, projection and fill.
  {
    const float F = WIDTH / 2.0f;
    raster.projectionFactor = F;
    std::vector<float> cam;
    const auto& tris = scenes[1].tris;
    for (const Triangle& t : tris) {
      // Undoes the projection: with F = 320, screen x -320.5 at z 100 becomes -100.16 in camera
      // space. The sign of y flips because camera y runs opposite to screen y.
      for (int k = 0; k < 3; ++k) {
        const float z = 1.0f / t.w[k];
        cam.push_back(t.xy[2 * k] * z / F);
        cam.push_back(-t.xy[2 * k + 1] * z / F);
        cam.push_back(z);
      }
    }
    const float pairs[6] = {0, 0, 0, 8, 8, 8};
    const double t = TimePasses([&] {
      for (size_t k = 0; k < tris.size(); ++k) {
        // Nine floats per triangle, x, y and z for three corners, all prepared before the timing
        // starts.
        PolyPersp(b.frame.data(), 3, &cam[9 * k], pairs, {b.texture.data(), TEX_SIZE, TEX_SIZE});
      }
    });
    std::printf("\nPolyPersp driver, small triangles: %.2f Mtriangles/s\n", double(tris.size()) / t / 1e6);
  }
  return 0;
}
