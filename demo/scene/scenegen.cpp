// scenegen: the generated data of the first scene, written into OUTDIR:
//   standard.bmp, lens.bmp, zs_mask.bmp  the engine's fixed files
//   velmora.bmp, chrome.bmp              the turning object's textures
//   cam000.cam .. cam099.cam              one turn of the camera around the object
//   turn.scr                              the script part that steps through them
//
//   scenegen OUTDIR

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "lib/bmp_writer.h"
#include "lib/camera_writer.h"
#include "lib/write_bytes.h"

namespace {

constexpr int kCameraSteps = 100;     // one turn
constexpr float kStepSeconds = 0.04f;  // two fixed steps per camera
constexpr float kDistance = 64.0f;     // the object's distance from the eye
constexpr float kTilt = -0.45f;        // looking down on the object a little
constexpr float kPi = 3.14159265f;

std::string outDir;

bool Write(const std::string& name, const std::vector<unsigned char>& bytes) {
  std::string error;
  if (WriteBytes(outDir + "/" + name, bytes, &error)) return true;
  std::fprintf(stderr, "scenegen: %s\n", error.c_str());
  return false;
}

uint32_t Rgb(int r, int g, int b) {
  const auto clamp = [](int v) { return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
  return clamp(r) << 16 | clamp(g) << 8 | clamp(b);
}

template <typename Colour>
std::vector<uint32_t> Image(int w, int h, Colour colour) {
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pixels[static_cast<size_t>(y) * w + x] = colour(x, y);
  return pixels;
}

float Distance(int x, int y, float cx, float cy) { return std::hypot(x - cx, y - cy); }

// Warm stripes crossed by cool bands, with a thin grid: reads well while it turns.
uint32_t VelmoraTexel(int x, int y) {
  const float u = x / 128.0f * 2 * kPi, v = y / 128.0f * 2 * kPi;
  const float wave = 0.5f + 0.5f * std::sin(u * 3 + std::sin(v * 2) * 1.5f);
  const bool grid = x % 32 == 0 || y % 32 == 0;
  const int r = static_cast<int>(200 * wave + 40), g = static_cast<int>(90 + 80 * std::sin(v) * wave),
            b = static_cast<int>(160 * (1 - wave) + 60);
  return grid ? Rgb(255, 240, 200) : Rgb(r, g, b);
}

// A soft sky-over-ground gradient: what the environment-mapped sphere reflects.
uint32_t ChromeTexel(int x, int y) {
  const float d = Distance(x, y, 63.5f, 63.5f) / 90.0f;
  const int sky = y < 64 ? 255 - y * 2 : 40 + (127 - y);
  return Rgb(sky - static_cast<int>(60 * d), sky - static_cast<int>(30 * d), 255 - static_cast<int>(80 * d));
}

bool WriteImages() {
  const auto standard = Image(128, 128, [](int x, int y) { return ((x / 16 + y / 16) % 2) ? Rgb(160, 160, 160) : Rgb(96, 96, 96); });
  const auto lens = Image(64, 64, [](int x, int y) {
    const int v = static_cast<int>(255 * std::fmax(0.0f, 1.0f - Distance(x, y, 31.5f, 31.5f) / 32.0f));
    return Rgb(v, v, v * 3 / 4);
  });
  std::vector<unsigned char> mask(256 * 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x)
      mask[static_cast<size_t>(y) * 256 + x] =
          static_cast<unsigned char>(std::fmin(255.0f, Distance(x, y, 127.5f, 127.5f) * 0.6f));
  std::vector<uint32_t> grey(256);
  for (uint32_t i = 0; i < 256; ++i) grey[i] = i * 0x010101u;
  return Write("standard.bmp", BuildBmp24(128, 128, standard)) && Write("lens.bmp", BuildBmp24(64, 64, lens)) &&
         Write("zs_mask.bmp", BuildBmp8(256, 256, mask, grey)) &&
         Write("velmora.bmp", BuildBmp24(128, 128, Image(128, 128, VelmoraTexel))) &&
         Write("chrome.bmp", BuildBmp24(128, 128, Image(128, 128, ChromeTexel)));
}

// The camera turns by b about the object's vertical axis and looks down by
// the tilt. The view is T(t) Ry(b) Rx(a): t moves the object so that the
// rotations about the eye bring its centre to (0, 0, distance), i.e.
// t = (0, 0, distance) Rx(a)^-1 Ry(b)^-1.
void CameraAt(float b, float* camera) {
  const float a = kTilt;
  camera[0] = -std::sin(b) * std::cos(a) * kDistance;
  camera[1] = std::sin(a) * kDistance;
  camera[2] = std::cos(b) * std::cos(a) * kDistance;
  camera[3] = a;
  camera[4] = b;
  camera[5] = 0.0f;
}

std::string CameraName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "cam%03d.cam", i);
  return name;
}

bool WriteCameras() {
  std::string script = "// One turn of the camera, written by scenegen.\n[turn]\n";
  for (int i = 0; i < kCameraSteps; ++i) {
    float camera[6];
    CameraAt(2 * kPi * i / kCameraSteps, camera);
    if (!Write(CameraName(i), BuildCamera(camera))) return false;
    char line[64];
    std::snprintf(line, sizeof line, "%.2f SetCam(%s)\n", kStepSeconds, CameraName((i + 1) % kCameraSteps).c_str());
    script += line;
  }
  script += "Goto(turn)\n";
  return Write("turn.scr", std::vector<unsigned char>(script.begin(), script.end()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: scenegen OUTDIR\n");
    return 2;
  }
  outDir = argv[1];
  return WriteImages() && WriteCameras() ? 0 : 1;
}
