// The capture's PNG encoder: time and size per 640 x 480 frame for the
// filter and compression settings worth considering, on two kinds of frame
// (the turning torus scene on black, like the bundled show, and the same scene
// over a busy backdrop of smooth colour with fine noise, like a photograph);
// then frames per second of the frame pipeline with 1, 2, ... workers at the
// chosen settings, beside the rate at which the engine draws the scene.
// Plain main: prints the figures.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <png.h>
#include <zlib.h>

#include <csetjmp>

#include "bench_scene.h"
#include "platform/offline/frame_pipeline.h"
#include "platform/offline/png_writer.h"

namespace {

constexpr int PIXELS = SCENE_WIDTH * SCENE_HEIGHT;
constexpr int FRAMES = 40;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Builds the image main puts behind the scene: slow sine waves, shifted per channel, plus noise
// from a generator with a fixed seed, so the picture and the sizes measured on it repeat from run
// to run.
std::vector<uint32_t> Backdrop() {
  std::vector<uint32_t> b(PIXELS);
  uint32_t seed = 12345;
  for (int y = 0; y < SCENE_HEIGHT; y++) {
    for (int x = 0; x < SCENE_WIDTH; x++) {
      seed = seed * 1103515245u + 12345u;
      // The top four bits give 0 to 15, so the noise runs from -8 to 7. With the wave's 28 to 228
      // a channel stays within 20 to 235; the clamp matters once these constants are raised.
      const int noise = static_cast<int>(seed >> 28) - 8;
      auto channel = [&](double phase) {
        const double v = 128 + 100 * std::sin(x * 0.013 + phase) * std::cos(y * 0.017 - phase);
        return static_cast<uint32_t>(std::clamp(static_cast<int>(v) + noise, 0, 255));
      };
      b[y * SCENE_WIDTH + x] = (channel(0.0) << 16) | (channel(2.1) << 8) | channel(4.2);
    }
  }
  return b;
}

// libpng with zlib, the encoder capture used before ours: the reference.
struct LibpngSettings {
  int filterMask;
  int zlibLevel;
  int runLengthOnly;  // zlib's run-length strategy
};

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Data goes straight into the vector, so there is nothing to flush. Passing null instead would
// make libpng use its default flush, which treats the io pointer as a FILE.
void NoFlush(png_structp) {}

// libpng reports errors by longjmp; nothing with a destructor is made across it.
bool EncodeLibpng(const uint32_t* pixels, const LibpngSettings& settings, std::vector<uint8_t>* out,
                  uint8_t* row) {
  // Drops the previous frame's bytes but keeps the capacity, so later frames can reuse the storage
  // instead of allocating inside the timed loop.
  out->clear();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // The return point must be set before the calls below, since an error in one of them jumps back
  // here with a nonzero value and ends in the cleanup. Testing info first sends a failed creation
  // the same way, with no info to destroy.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_set_write_fn(png, out, AppendBytes, NoFlush);
  png_set_IHDR(png, info, SCENE_WIDTH, SCENE_HEIGHT, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, settings.filterMask);
  png_set_compression_level(png, settings.zlibLevel);
  if (settings.runLengthOnly) png_set_compression_strategy(png, Z_RLE);
  png_write_info(png, info);
  for (int y = 0; y < SCENE_HEIGHT; y++) {
    const uint32_t* src = pixels + y * SCENE_WIDTH;
    for (int x = 0; x < SCENE_WIDTH; x++) {
      // Pixels are 0x00RRGGBB and PNG wants red first: 0x00204060 becomes the bytes 20 40 60 in
      // hex. Shifts keep this independent of the machine's byte order.
      row[x * 3 + 0] = static_cast<uint8_t>(src[x] >> 16);
      row[x * 3 + 1] = static_cast<uint8_t>(src[x] >> 8);
      row[x * 3 + 2] = static_cast<uint8_t>(src[x]);
    }
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// One row of the printed table. EncodeAll picks the encoder by own and reads the settings of that
// encoder; the other set is left at {}.
struct Candidate {
  const char* name;
  int own;  // 1: EncodePng with ours, 0: libpng
  PngSettings settings;
  LibpngSettings libpng;
};

const Candidate CANDIDATES[] = {
    {"libpng adaptive, level 3", 0, {}, {PNG_ALL_FILTERS, 3, 0}},
    {"libpng sub, level 1 (before)", 0, {}, {PNG_FILTER_SUB, 1, 0}},
    {"libpng up, level 1", 0, {}, {PNG_FILTER_UP, 1, 0}},
    {"libpng sub, run-length", 0, {}, {PNG_FILTER_SUB, 1, 1}},
    {"ours, none", 1, {PNG_ROW_FILTER_NONE}, {}},
    {"ours, sub (chosen)", 1, {PNG_ROW_FILTER_SUB}, {}},
    {"ours, up", 1, {PNG_ROW_FILTER_UP}, {}},
};
// Index in CANDIDATES of the encoder the x figures are relative to; it has to follow that entry if
// the table is reordered.
constexpr int BEFORE = 1;

struct Measure {
  double msPerFrame;
  double bytesPerFrame;
};

// Best of three passes over the frames.
Measure EncodeAll(const std::vector<std::vector<uint32_t>>& frames, const Candidate& c) {
  std::vector<uint8_t> out, row(SCENE_WIDTH * 3);
  double best = 1e30, bytes = 0;
  for (int pass = 0; pass < 3; pass++) {
    bytes = 0;
    const Clock::time_point start = Clock::now();
    for (const std::vector<uint32_t>& f : frames) {
      if (c.own)
        EncodePng(f.data(), SCENE_WIDTH, SCENE_HEIGHT, SCENE_WIDTH * 4, &out, c.settings);
      else
        EncodeLibpng(f.data(), c.libpng, &out, row.data());
      bytes += static_cast<double>(out.size());
    }
    best = std::min(best, SecondsSince(start));
  }
  // The fastest pass is the one least disturbed by other work: 0.2 s for 40 frames gives 5 ms per
  // frame. Both figures divide by the number of frames, so the list must not be empty.
  return Measure{1000.0 * best / frames.size(), bytes / frames.size()};
}

// Frames of a capture (frame_*.png of 640x480 in dir), up to FRAMES spread over it.
std::vector<std::vector<uint32_t>> ReadCapture(const char* dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".png") names.push_back(e.path().string());
  std::sort(names.begin(), names.end());
  std::vector<std::vector<uint32_t>> frames;
  // 120 files give a step of 3, so files 0, 3, ... 117 are tried. Fewer than 40 give a quotient of
  // 0, raised to 1 so that the loop advances.
  const size_t step = std::max<size_t>(1, names.size() / FRAMES);
  for (size_t k = 0; k < names.size() && frames.size() < FRAMES; k += step) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, names[k].c_str())) continue;
    // BGRA bytes read as a little-endian uint32_t are 0xAARRGGBB, which the mask below turns into
    // the layout of the drawn frames.
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint32_t> pixels(static_cast<size_t>(image.width) * image.height);
    // The size is tested before decoding because EncodeAll assumes fixed dimensions and would read
    // past the end of a smaller frame.
    if (image.width != SCENE_WIDTH || image.height != SCENE_HEIGHT ||
        !png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
      png_image_free(&image);
      continue;
    }
    for (uint32_t& p : pixels) p &= 0xFFFFFFu;
    frames.push_back(std::move(pixels));
  }
  return frames;
}

bool EncodeSlot(FrameSlot& slot, void*) {
  return EncodePng(slot.pixels.data(), slot.width, slot.height, slot.pitch, &slot.encoded) != 0;
}

bool DiscardSlot(FrameSlot&, void* bytes) {
  // Adds one per call, so despite the parameter's name the total is a count of frames.
  static_cast<std::atomic<int64_t>*>(bytes)->fetch_add(1);
  return true;
}

// Frames per second through the pipeline, the submitting thread only copying.
double PipelineRate(const std::vector<std::vector<uint32_t>>& frames, int32_t workers) {
  std::atomic<int64_t> committed{0};
  FramePipeline pipeline;
  pipeline.Start(workers, workers * 2, FramePipelineOps{EncodeSlot, DiscardSlot, &committed});
  const int rounds = 4;
  const Clock::time_point start = Clock::now();
  for (int r = 0; r < rounds; r++)
    for (const std::vector<uint32_t>& f : frames)
      pipeline.Submit(f.data(), SCENE_WIDTH, SCENE_HEIGHT, SCENE_WIDTH * 4);
  // The count and the clock are read after Finish, so the time it takes counts against the rate.
  pipeline.Finish();
  return static_cast<double>(committed.load()) / SecondsSince(start);
}

}  // namespace

// Optional argument: a capture folder whose frames are measured too.
int main(int argc, char** argv) {
  BenchScene scene;
  if (!scene.Open()) return 1;
  const std::vector<uint32_t> backdrop = Backdrop();
  std::vector<std::vector<uint32_t>> show(FRAMES, std::vector<uint32_t>(PIXELS)), busy = show;
  const Clock::time_point drawStart = Clock::now();
  for (int n = 0; n < FRAMES; n++) scene.Draw(show[n].data(), n * 7);
  const double drawFps = FRAMES / SecondsSince(drawStart);
  // A zero pixel is taken as background and replaced by the backdrop, even where the scene itself
  // drew pure black.
  for (int n = 0; n < FRAMES; n++)
    for (int i = 0; i < PIXELS; i++) busy[n][i] = show[n][i] ? show[n][i] : backdrop[i];
  scene.Close();

  std::vector<std::vector<uint32_t>> captured;
  if (argc > 1) captured = ReadCapture(argv[1]);
  std::printf("PNG encoding of 640x480 frames, one thread (%d frames of each kind)\n", FRAMES);
  std::printf("%-30s %22s %22s", "encoder, rows, compression", "scene on black", "scene on busy backdrop");
  if (!captured.empty()) std::printf(" %22s", "captured frames");
  std::printf("\n");
  std::vector<const std::vector<std::vector<uint32_t>>*> kinds = {&show, &busy};
  // An empty capture adds no column, which also keeps EncodeAll from dividing by zero frames.
  if (!captured.empty()) kinds.push_back(&captured);
  EncodeAll(busy, CANDIDATES[0]);  // warms the caches and the allocator
  constexpr int COUNT = sizeof CANDIDATES / sizeof CANDIDATES[0];
  // One row per candidate and one column per kind, laid out flat: with two kinds, candidate 5 has
  // entries 10 and 11. The table is filled before printing because the first row's x figures
  // already need the BEFORE row.
  std::vector<Measure> m(COUNT * kinds.size());
  for (int c = 0; c < COUNT; c++)
    for (size_t k = 0; k < kinds.size(); k++) m[c * kinds.size() + k] = EncodeAll(*kinds[k], CANDIDATES[c]);
  for (int c = 0; c < COUNT; c++) {
    std::printf("%-30s", CANDIDATES[c].name);
    for (size_t k = 0; k < kinds.size(); k++) {
      const Measure& at = m[c * kinds.size() + k];
      // The ratio is the reference's time over this one's on the same frames: 10 ms against 4 ms
      // prints x2.50, and the BEFORE row prints x1.00.
      std::printf("  %5.2f ms x%.2f %4.0f KB", at.msPerFrame,
                  m[BEFORE * kinds.size() + k].msPerFrame / at.msPerFrame, at.bytesPerFrame / 1024);
    }
    std::printf("\n");
  }
  std::printf("(x: speed beside libpng's sub at level 1, the encoder before ours; KB: bytes per frame)\n\n");

  std::printf(
      "frame pipeline, chosen settings, scene on black: frames/s by workers "
      "(the engine draws this scene at %.0f frames/s on one thread)\n",
      drawFps);
  const int32_t most = FramePipeline::DefaultWorkers();
  std::vector<int32_t> counts;
  // The strict test keeps the default count from appearing twice: a default of 4 gives 1, 2, 3, 4,
  // and 6 gives 1, 2, 3, 4, 6.
  for (int32_t w : {1, 2, 3, 4, 8})
    if (w < most) counts.push_back(w);
  counts.push_back(most);
  for (int32_t w : counts) std::printf("  %2d workers: %7.0f frames/s\n", w, PipelineRate(show, w));
  std::printf("hardware threads: %u (capture uses %d workers)\n", std::thread::hardware_concurrency(), most);
  return 0;
}
