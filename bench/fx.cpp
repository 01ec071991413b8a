// The full-frame effects at 640 x 480: time per frame pixel of each effect's
// draw as the show runs it ("global" holds the effect, the universe it names
// is empty), beside memcpy and a plain SSE2 saturating-add pass over the same
// frame in the same run. The blend kernels alone, SSE2 and plain, for scale.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/file.h"
#include "core/stackheap.h"
#include "fx/blend.h"
#include "fx/fx.h"
#include "fx/pixel_filters.h"
#include "lib/bmp_writer.h"
#include "lib/write_bytes.h"
#include "pd3d/pd3d.h"
#include "pd3d/saturate.h"
#include "pd3d/texture.h"
#include "script/command.h"
#include "script/script.h"

namespace {

constexpr int32_t WIDTH = 640, HEIGHT = 480, PIXELS = WIDTH * HEIGHT;

std::vector<uint32_t> TestFrame(uint32_t seed) {
  std::vector<uint32_t> frame(PIXELS);
  for (uint32_t& p : frame) p = (seed = seed * 1103515245u + 12345u) >> 3;
  return frame;
}

// Seconds per pixel, printed with an SI prefix (n = nanoseconds, p = picoseconds).
void PerPixel(benchmark::State& state) {
  state.counters["time_per_pixel"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * PIXELS,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Memcpy(benchmark::State& state) {
  const std::vector<uint32_t> source = TestFrame(1);
  std::vector<uint32_t> frame(PIXELS);
  for (auto _ : state) {
    std::memcpy(frame.data(), source.data(), PIXELS * 4);
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  PerPixel(state);
}

#if defined(__SSE2__)
// The peer: one saturating byte add over the frame, four pixels per
// instruction, two registers per step (a loop of one register per step runs
// slower or faster with where the linker puts it).
void Sse2AddPass(benchmark::State& state) {
  std::vector<uint32_t> frame = TestFrame(1);
  const __m128i v = _mm_set1_epi8(1);
  for (auto _ : state) {
    auto* p = reinterpret_cast<__m128i*>(frame.data());
    for (int32_t i = 0; i < PIXELS / 4; i += 2) {
      const __m128i a = _mm_adds_epu8(_mm_loadu_si128(p + i), v),
                    b = _mm_adds_epu8(_mm_loadu_si128(p + i + 1), v);
      _mm_storeu_si128(p + i, a);
      _mm_storeu_si128(p + i + 1, b);
    }
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  PerPixel(state);
}
BENCHMARK(Sse2AddPass);
#endif

// The script engine at 640 x 480 with the effects plugged in, in a scratch
// folder holding a mask and a texture.
struct Engine {
  uint32_t* frame = nullptr;
  uint32_t* spare = nullptr;
  std::string folder;

  Engine() {
    char pattern[] = "/tmp/velmora_bench_fx_XXXXXX";
    folder = mkdtemp(pattern);
    if (chdir(folder.c_str()) != 0) std::abort();
    std::vector<uint32_t> mask(PIXELS);
    for (int32_t i = 0; i < PIXELS; ++i) mask[i] = (i % WIDTH * 255 / WIDTH) * 0x010101u;
    WriteBytes("mask.bmp", BuildBmp24(WIDTH, HEIGHT, mask), nullptr);
    WriteBytes("tex.bmp", BuildBmp24(16, 16, std::vector<uint32_t>(256, 0x808080)), nullptr);
    // The fixed engine files the 3D engine's start-up reads.
    WriteBytes("lens.bmp", BuildBmp24(32, 32, std::vector<uint32_t>(32 * 32, 0x404040)), nullptr);
    std::vector<uint32_t> grey(256);
    for (uint32_t i = 0; i < 256; ++i) grey[i] = i * 0x010101u;
    WriteBytes("zs_mask.bmp", BuildBmp8(256, 256, std::vector<unsigned char>(256 * 256, 7), grey), nullptr);
    StackHeapReset();
    FileLayerReset();
    StackHeapInit(STACK_HEAP_SIZE, true);
    if (Pd3dInit(WIDTH, HEIGHT) != 1) std::abort();
    RegisterFxCommands();
    SetScriptFrameSize(WIDTH, HEIGHT);
    frame = static_cast<uint32_t*>(pmalloc(PIXELS * 4));
    spare = static_cast<uint32_t*>(pmalloc(PIXELS * 4));
    ScriptEngineInit(frame, spare);
    const int32_t texture = LoadTexture("tex.bmp");
    if (texture <= 0) std::abort();
    AddTextureRef(texture);  // as a face using it would: FxOff must not free it
    Do("CreateUniverse(other)");
  }
  ~Engine() {
    std::string command = "rm -rf " + folder;
    if (std::system(command.c_str()) != 0) std::abort();
  }
  // A universe takes ELEMENT_MAX element insertions in its lifetime and the
  // benchmark library runs each case several times: the script engine starts
  // again before "global" runs out of them.
  void Renew() {
    if (scriptState.universes[scriptState.globalUniverse].elementCount < ELEMENT_MAX - 4) return;
    for (int32_t i = 0; i < scriptState.universeCount; ++i)
      if (scriptState.universes[i].inUse) pfree(scriptState.universes[i].depthBuffer);
    ScriptEngineInit(frame, spare);
    Do("CreateUniverse(other)");
  }
  static void Do(const std::string& text) {
    SplitCommand(text.c_str(), &scriptState.command);
    ExecuteCommand();
  }
};

Engine& TheEngine() {
  static Engine engine;
  return engine;
}

// One effect switched on in "global" (after its set-up commands), drawn once per iteration.
void Effect(benchmark::State& state, std::vector<std::string> on, std::vector<std::string> off) {
  Engine& e = TheEngine();
  e.Renew();
  for (const std::string& command : on) Engine::Do(command);
  const std::vector<uint32_t> picture = TestFrame(7);
  std::memcpy(e.frame, picture.data(), PIXELS * 4);
  for (auto _ : state) {
    DrawFrame();
    benchmark::DoNotOptimize(e.frame);
    benchmark::ClobberMemory();
  }
  if (ScriptTerminated()) state.SkipWithError("the effect raised a script exception");
  for (const std::string& command : off) Engine::Do(command);
  PerPixel(state);
}

BENCHMARK(Memcpy);
BENCHMARK_CAPTURE(Effect, fade, {"FxOn(fade,white,50,50,1)"}, {"FxOff(fade)"});
BENCHMARK_CAPTURE(Effect, render, {"FxOn(render,other)"}, {"FxOff(render)"});
BENCHMARK_CAPTURE(Effect, addrender, {"FxOn(addrender,other)"}, {"FxOff(addrender)"});
BENCHMARK_CAPTURE(Effect, copy, {"FxOn(copy,other,0,0,320,240)"}, {"FxOff(copy)"});
BENCHMARK_CAPTURE(Effect, xfade, {"FxOn(xfade,other,50,50,1)"}, {"FxOff(xfade)"});
BENCHMARK_CAPTURE(Effect, addxfade, {"FxOn(addxfade,other,50,50,1)"}, {"FxOff(addxfade)"});
BENCHMARK_CAPTURE(Effect, tfade, {"FxInit(tfade,mask.bmp)", "FxOn(tfade,other,50,50,1)"},
                  {"FxOff(tfade)", "FxKill(tfade)"});
BENCHMARK_CAPTURE(Effect, rendertexture, {"FxOn(rendertexture,other,tex)"}, {"FxOff(rendertexture)"});
// The pixel filters and wobbles ("glanz" on a picture without white pixels
// only scans; "schwab" right after its set-up adds a map darkened to 0).
BENCHMARK_CAPTURE(Effect, clear, {"FxOn(clear)"}, {"FxOff(clear)"});
BENCHMARK_CAPTURE(Effect, cue, {"FxOn(cue)"}, {"FxOff(cue)"});
BENCHMARK_CAPTURE(Effect, fog, {"FxOn(fog)"}, {"FxOff(fog)"});
BENCHMARK_CAPTURE(Effect, edge, {"FxOn(edge)"}, {"FxOff(edge)"});
BENCHMARK_CAPTURE(Effect, invert, {"FxOn(invert)"}, {"FxOff(invert)"});
BENCHMARK_CAPTURE(Effect, blur, {"FxOn(blur)"}, {"FxOff(blur)"});
BENCHMARK_CAPTURE(Effect, dither_noise, {"FxInit(dither,1)", "FxOn(dither)"},
                  {"FxOff(dither)", "FxKill(dither)"});
BENCHMARK_CAPTURE(Effect, dither_threshold, {"FxInit(dither,2)", "FxOn(dither)"},
                  {"FxOff(dither)", "FxKill(dither)"});
BENCHMARK_CAPTURE(Effect, dot, {"FxOn(dot,8,8)"}, {"FxOff(dot)"});
BENCHMARK_CAPTURE(Effect, screen_bitmap, {"FxOn(screen_bitmap,mask.bmp)"}, {"FxOff(screen_bitmap)"});
BENCHMARK_CAPTURE(Effect, shine, {"FxInit(shine)", "FxOn(shine)"}, {"FxOff(shine)", "FxKill(shine)"});
BENCHMARK_CAPTURE(Effect, glanz, {"FxOn(glanz)"}, {"FxOff(glanz)"});
BENCHMARK_CAPTURE(Effect, cschwab, {"FxOn(cschwab,50,50,1)"}, {"FxOff(cschwab)"});
BENCHMARK_CAPTURE(Effect, schwab, {"FxInit(schwab,mask.bmp)", "FxOn(schwab)"},
                  {"FxOff(schwab)", "FxKill(schwab)"});

// The helpers alone over one frame: fade's pixel work and addrender's.
void Helper(benchmark::State& state, int which) {
  std::vector<uint32_t> target = TestFrame(1);
  const std::vector<uint32_t> other = TestFrame(2);
  for (auto _ : state) {
    if (which == 0) AddSaturate(target.data(), PIXELS, 1);
    if (which == 1) ActiveSaturate().addPixels(target.data(), other.data(), PIXELS);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  PerPixel(state);
}

BENCHMARK_CAPTURE(Helper, AddSaturate, 0);
BENCHMARK_CAPTURE(Helper, addPixels, 1);

// The kernels alone, on two (three) frames.
void Kernel(benchmark::State& state, int which, bool plain) {
  const BlendKernels& k = plain ? PLAIN_BLEND : ActiveBlend();
  std::vector<uint32_t> target = TestFrame(1);
  const std::vector<uint32_t> other = TestFrame(2), mask = TestFrame(3);
  for (auto _ : state) {
    if (which == 0) k.crossFade(target.data(), other.data(), PIXELS, 127);
    if (which == 1) k.addFaded(target.data(), other.data(), PIXELS, 127);
    if (which == 2) k.maskFade(target.data(), other.data(), mask.data(), PIXELS, -1);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  PerPixel(state);
}

BENCHMARK_CAPTURE(Kernel, crossFade, 0, false);
BENCHMARK_CAPTURE(Kernel, crossFade_plain, 0, true);
BENCHMARK_CAPTURE(Kernel, addFaded, 1, false);
BENCHMARK_CAPTURE(Kernel, addFaded_plain, 1, true);
BENCHMARK_CAPTURE(Kernel, maskFade, 2, false);
BENCHMARK_CAPTURE(Kernel, maskFade_plain, 2, true);

// The filter kernels that have an SSE2 form, SSE2 and plain.
void FilterKernel(benchmark::State& state, int which, bool plain) {
  const FilterKernels& k = plain ? PLAIN_FILTERS : ActiveFilters();
  std::vector<uint32_t> frame = TestFrame(1), other = TestFrame(2);
  std::vector<uint16_t> depth(PIXELS);
  std::vector<uint8_t> noise(PIXELS);
  for (int32_t i = 0; i < PIXELS; ++i) {
    depth[i] = static_cast<uint16_t>(other[i] % 10 == 0 ? 0 : other[i] >> 8);  // a tenth undrawn
    noise[i] = static_cast<uint8_t>(other[i] >> 16);
  }
  for (auto _ : state) {
    if (which == 0) k.depthCue(frame.data(), depth.data(), PIXELS);
    if (which == 1) k.blurTrail(frame.data(), other.data(), PIXELS);
    if (which == 2) k.shineGlow(frame.data(), other.data(), PIXELS);
    if (which == 3) k.byteNoise(frame.data(), PIXELS, noise.data(), 77);
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  PerPixel(state);
}

BENCHMARK_CAPTURE(FilterKernel, depthCue, 0, false);
BENCHMARK_CAPTURE(FilterKernel, depthCue_plain, 0, true);
BENCHMARK_CAPTURE(FilterKernel, blurTrail, 1, false);
BENCHMARK_CAPTURE(FilterKernel, blurTrail_plain, 1, true);
// The SSE2 form on its own: the effects run whichever of the pair is faster
// for the compiler (ActiveFilters), so both stay measured.
void BlurTrailSse2(benchmark::State& state) {
  const FilterKernels* k = Sse2Filters();
  if (!k) {
    state.SkipWithError("no SSE2 in this build");
    return;
  }
  std::vector<uint32_t> frame = TestFrame(1), other = TestFrame(2);
  for (auto _ : state) {
    k->blurTrail(frame.data(), other.data(), PIXELS);
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  PerPixel(state);
}
BENCHMARK(BlurTrailSse2)->Name("FilterKernel/blurTrail_sse2");
BENCHMARK_CAPTURE(FilterKernel, shineGlow, 2, false);
BENCHMARK_CAPTURE(FilterKernel, shineGlow_plain, 2, true);
BENCHMARK_CAPTURE(FilterKernel, byteNoise, 3, false);
BENCHMARK_CAPTURE(FilterKernel, byteNoise_plain, 3, true);

}  // namespace

BENCHMARK_MAIN();
