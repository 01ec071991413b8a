/*
 * Tries each fixed start-up image with the reader listed beside it, gives the pixels straight back
 * to the heap and counts the failures, going on after one so that all bad files are named in a
 * single run.
 */
#include "pd3d/startup_files.h"

#include <cstdio>

#include "core/image.h"
#include "core/stackheap.h"

namespace {

// 1 when the reader gives an image; the image is freed again.
template <typename Pixel>
int Readable(Pixel* (*read)(const char*, int32_t*, int32_t*), const char* name) {
  int32_t width = 0, height = 0;
  Pixel* pixels = read(name, &width, &height);
  if (!pixels) return 0;
  pfree(pixels);
  return 1;
}

int LensReadable() { return Readable(ReadBmp, "lens.bmp"); }
int MaskReadable() { return Readable(ReadBmp8, "zs_mask.bmp"); }

}  // namespace

int CheckStartupFiles() {
  struct StartupFile {
    const char* name;
    int (*readable)();
  };
  static constexpr StartupFile files[] = {{"lens.bmp", LensReadable}, {"zs_mask.bmp", MaskReadable}};
  int failures = 0;
  for (const StartupFile& f : files) {
    if (f.readable()) continue;
    // ImageProblem() is asked here, before the next reader call can replace the reason.
    std::printf(PD3D_STARTUP_FILE_MISSING, f.name, ImageProblem());
    ++failures;
  }
  return failures;
}
