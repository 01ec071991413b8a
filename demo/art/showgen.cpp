// showgen: every picture, camera and mesh of the bundled show, written into OUTDIR:
//   standard.bmp lens.bmp zs_mask.bmp      the 3D engine's fixed pictures
//   textures (BMP, and marble.JPG as JPEG), the 512 x 256 screen of the
//   rendered texture, title and credit pictures, the grey maps of the
//   wobbling light and the wipe, SetCam cameras and tube.obj (the bone-bent tube).
//
//   showgen OUTDIR

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "art/font.h"
#include "lib/bmp_writer.h"
#include "lib/camera_writer.h"
#include "lib/write_bytes.h"

namespace {

constexpr float PI = 3.14159265f;

// Set by main before any picture is made. Write and WriteJpeg put it in front of each name.
std::string outDir;

// Reports a failure itself and returns false, so callers join their writes with && and the first
// failure stops those that follow.
bool Write(const std::string& name, const std::vector<unsigned char>& bytes) {
  std::string error;
  if (WriteBytes(outDir + "/" + name, bytes, &error)) return true;
  std::fprintf(stderr, "showgen: %s\n", error.c_str());
  return false;
}

// Lets the picture formulas below run past either end of a channel without spilling into the
// neighbouring one.
int Clamp(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }
// Packs to 0x00RRGGBB after clamping: Rgb(300, -5, 16) gives 0xFF0010.
uint32_t Rgb(int r, int g, int b) {
  return static_cast<uint32_t>(Clamp(r)) << 16 | static_cast<uint32_t>(Clamp(g)) << 8 |
         static_cast<uint32_t>(Clamp(b));
}
uint32_t Grey(int v) { return Rgb(v, v, v); }

// Rows lie one after another from the top. The pixels start at 0, so a new picture is black, which
// the captions rely on. The at method does not check its arguments; callers keep x below w and y
// below h.
struct Picture {
  int w, h;
  std::vector<uint32_t> pixels;
  Picture(int width, int height) : w(width), h(height), pixels(static_cast<size_t>(width) * height) {}
  uint32_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * w + x]; }
};

template <typename Colour>
Picture Image(int w, int h, Colour colour) {
  Picture p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.at(x, y) = colour(x, y);
  return p;
}

float Distance(float x, float y, float cx, float cy) { return std::hypot(x - cx, y - cy); }

// A cheap smooth value noise for marble and clouds.
float Hash(int x, int y) {
  // The arithmetic is unsigned, so overflow wraps in a defined way and the same point gives the
  // same value in every run. The result runs from 0 to 1 in steps of 1/65535.
  uint32_t n = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
  n = (n ^ (n >> 13)) * 1274126177u;
  return static_cast<float>((n ^ (n >> 16)) & 0xFFFF) / 65535.0f;
}
// Blends the hashes of the four surrounding lattice points. Lattice coordinates wrap at period, so
// a picture that spans exactly period cells tiles without a seam.
float Noise(float x, float y, int period) {
  const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
  const float fx = x - xi, fy = y - yi;
  const auto h = [&](int a, int b) {
    // The second remainder handles negative coordinates: with a period of 4, -1 % 4 is -1, plus 4
    // is 3, the last lattice point.
    return Hash(((a % period) + period) % period, ((b % period) + period) % period);
  };
  // The curve 3f^2 - 2f^3 is flat at both ends, so no crease shows where cells meet; 0.25 becomes
  // 0.156.
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float top = h(xi, yi) + (h(xi + 1, yi) - h(xi, yi)) * sx;
  const float bottom = h(xi, yi + 1) + (h(xi + 1, yi + 1) - h(xi, yi + 1)) * sx;
  return top + (bottom - top) * sy;
}
// Each octave halves the size and weight of the detail. The period doubles with it, which keeps
// every octave tiling over the same width. The weights 1, 0.5, 0.25 and 0.125 add up to 1.875, so
// the result stays within 0 to 1.
float Turbulence(float x, float y, int period) {
  float sum = 0, scale = 1;
  for (int octave = 0; octave < 4; ++octave, scale *= 0.5f, period *= 2)
    sum += Noise(x / scale, y / scale, period) * scale;
  return sum / 1.875f;
}

// Text in the 5 x 7 font, centred on cx, with its top at y; cell is the size
// of one font dot in pixels. Ink is blended in with 4 x 4 samples a pixel and
// a soft dark rim, so it reads over any picture.
void DrawText(Picture& p, const std::string& text, int cx, int top, float cell, uint32_t ink) {
  // A glyph takes five dots and one blank column. The blank after the last glyph is left out when
  // centring: VELMORA at cell 14 is 7 * 84 - 14 = 574 wide and starts at x = 33 for a centre of
  // 320.
  const float advance = 6 * cell;
  const float left = cx - (text.size() * advance - cell) / 2.0f;
  const int x0 = static_cast<int>(left) - 2, x1 = static_cast<int>(left + text.size() * advance) + 2;
  const int y1 = static_cast<int>(top + 7 * cell) + 2;
  const auto inked = [&](float x, float y) {
    // Rounding down makes a point left of the text give -1. A plain cast would give 0 and ink the
    // first glyph there; the test of y against top does the same for points above.
    const int index = static_cast<int>(std::floor((x - left) / advance));
    if (index < 0 || index >= static_cast<int>(text.size()) || y < top) return false;
    const int gx = static_cast<int>((x - left - index * advance) / cell),
              gy = static_cast<int>((y - top) / cell);
    // Column 5 is the gap between letters, so it is refused before the font is asked.
    return gx < 5 && gy < 7 && GlyphInk(text[index], gx, gy);
  };
  for (int y = top - 2; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      // Text that runs over the edge is cut off here, as at() does not check.
      if (x < 0 || y < 0 || x >= p.w || y >= p.h) continue;
      int hits = 0;
      // Sample points lie at 1/8, 3/8, 5/8 and 7/8 of the pixel in both directions, so hits goes
      // from 0 to 16.
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) hits += inked(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4);
      if (hits == 0) continue;
      const uint32_t old = p.at(x, y);
      const auto mix = [&](int shift) {
        const int a = static_cast<int>(old >> shift & 255), b = static_cast<int>(ink >> shift & 255);
        // The share of ink is hits / 16: from 0 towards 255 with 4 hits gives 63, and 16 hits give
        // the ink itself.
        return a + (b - a) * hits / 16;
      };
      p.at(x, y) = Rgb(mix(16), mix(8), mix(0));
    }
}

// Takes the green byte as the index. In a grey picture the three channels are equal, so nothing is
// lost; a coloured one would keep its green alone.
std::vector<unsigned char> GreyIndices(const Picture& p) {
  std::vector<unsigned char> bytes(p.pixels.size());
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(p.pixels[i] >> 8 & 255);
  return bytes;
}
std::vector<uint32_t> GreyPalette() {
  std::vector<uint32_t> grey(256);
  // The factor repeats the byte in all three channels, 0x80 becoming 0x808080, so an index is also
  // its brightness.
  for (uint32_t i = 0; i < 256; ++i) grey[i] = i * 0x010101u;
  return grey;
}
bool WriteBmp(const std::string& name, const Picture& p) {
  return Write(name, BuildBmp24(p.w, p.h, p.pixels));
}
bool WriteGreyBmp(const std::string& name, const Picture& p) {
  return Write(name, BuildBmp8(p.w, p.h, GreyIndices(p), GreyPalette()));
}

// A colour JPEG through libjpeg, quality 90.
bool WriteJpeg(const std::string& name, const Picture& p) {
  const std::string path = outDir + "/" + name;
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) {
    std::fprintf(stderr, "showgen: cannot write %s\n", path.c_str());
    return false;
  }
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  // The error handler has to be in place before the compressor is created. libjpeg's standard one
  // prints a message and ends the process on a fatal error, which is why the calls below have no
  // result to check.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, out);
  info.image_width = static_cast<JDIMENSION>(p.w);
  info.image_height = static_cast<JDIMENSION>(p.h);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // Defaults depend on the input colour space, so that is set first. They also reset the quality,
  // so the quality is set after them.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(static_cast<size_t>(p.w) * 3);
  for (int y = 0; y < p.h; ++y) {
    for (int x = 0; x < p.w; ++x) {
      const uint32_t c = p.pixels[static_cast<size_t>(y) * p.w + x];
      row[x * 3] = static_cast<JSAMPLE>(c >> 16 & 255);
      row[x * 3 + 1] = static_cast<JSAMPLE>(c >> 8 & 255);
      row[x * 3 + 2] = static_cast<JSAMPLE>(c & 255);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  // Writes out what the compressor still holds, so it must come before the file is closed.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // Buffered bytes may reach the disk only at the close, so a full disk can show up here.
  return std::fclose(out) == 0;
}

bool WriteEngineFiles() {
  const auto standard =
      Image(128, 128, [](int x, int y) { return ((x / 16 + y / 16) % 2) ? Grey(160) : Grey(96); });
  // The flare's halo at the size the engine keeps it for a 640-pixel frame
  // (160 texels), so that it is not drawn in steps of a smaller picture.
  const auto lens = Image(160, 160, [](int x, int y) {
    const float d = Distance(x, y, 79.5f, 79.5f) / 80.0f;
    const float ring = std::exp(-std::pow((d - 0.7f) * 12, 2.0f)) * 0.5f;
    const int v = static_cast<int>(255 * (std::fmax(0.0f, 1.0f - d) * std::fmax(0.0f, 1.0f - d) + ring));
    return Rgb(v, v * 9 / 10, v * 3 / 4);
  });
  const auto mask = Image(256, 256, [](int x, int y) {
    return Grey(static_cast<int>(std::fmin(255.0f, Distance(x, y, 127.5f, 127.5f) * 2.0f)));
  });
  return WriteBmp("standard.bmp", standard) && WriteBmp("lens.bmp", lens) &&
         WriteGreyBmp("zs_mask.bmp", mask);
}

bool WriteTextures() {
  // Warm stripes crossed by cool bands, with a thin grid: reads well while it turns.
  const auto velmora = Image(128, 128, [](int x, int y) {
    const float u = x / 128.0f * 2 * PI, v = y / 128.0f * 2 * PI;
    const float wave = 0.5f + 0.5f * std::sin(u * 3 + std::sin(v * 2) * 1.5f);
    if (x % 32 == 0 || y % 32 == 0) return Rgb(255, 240, 200);
    return Rgb(static_cast<int>(200 * wave + 40), static_cast<int>(90 + 80 * std::sin(v) * wave),
               static_cast<int>(160 * (1 - wave) + 60));
  });
  // Sky over ground: what the mirror-bright objects reflect; its brightest
  // texels are pure white, where the sparkles light.
  const auto chrome = Image(128, 128, [](int x, int y) {
    const float d = Distance(x, y, 63.5f, 40.0f);
    if (d < 6) return Rgb(255, 255, 255);
    const int sky = y < 64 ? 250 - y * 2 : 40 + (127 - y);
    return Rgb(sky - static_cast<int>(d * 0.6f), sky - static_cast<int>(d * 0.3f),
               255 - static_cast<int>(d * 0.8f));
  });
  const auto marble = Image(128, 128, [](int x, int y) {
    const float t = Turbulence(x / 32.0f, y / 32.0f, 4);
    const float vein = 0.5f + 0.5f * std::sin((x + y) / 128.0f * 4 * PI + t * 9);
    return Rgb(static_cast<int>(120 + 120 * vein), static_cast<int>(110 + 110 * vein),
               static_cast<int>(140 + 100 * vein));
  });
  const auto tiles = Image(128, 128, [](int x, int y) {
    if (x % 32 < 2 || y % 32 < 2) return Rgb(40, 36, 48);
    const int shade = ((x / 32 + y / 32) % 2) ? 200 : 150;
    const float t = Turbulence(x / 16.0f, y / 16.0f, 8) * 40;
    return Rgb(shade + static_cast<int>(t), shade - 20 + static_cast<int>(t), shade - 50);
  });
  const auto glow = Image(128, 128, [](int x, int y) {
    return Grey(static_cast<int>(255 * std::fmax(0.0f, 1.0f - Distance(x, y, 63.5f, 63.5f) / 64.0f)));
  });
  const auto plate = Image(128, 128, [](int x, int y) {
    const float t = Turbulence(x / 32.0f, y / 32.0f, 4);
    return Rgb(static_cast<int>(170 + 60 * t), static_cast<int>(120 + 50 * t), static_cast<int>(60 + 30 * t));
  });
  const auto rings = Image(128, 128, [](int x, int y) {
    return Grey(static_cast<int>(127 + 120 * std::sin(Distance(x, y, 63.5f, 63.5f) / 5.0f)));
  });
  const auto skin = Image(64, 64, [](int x, int y) {
    const float band = 0.5f + 0.5f * std::sin(y / 64.0f * 8 * PI);
    const bool spot = Distance(x % 16, y % 16, 8, 8) < 3;
    return spot ? Rgb(250, 230, 120)
                : Rgb(60 + static_cast<int>(120 * band), 30 + static_cast<int>(50 * band), 120);
  });
  // Night sky: a violet nebula and stars, the backdrop of the orrery and the screen cube.
  const auto space = Image(640, 480, [](int x, int y) {
    const float cloud = Turbulence(x / 160.0f, y / 160.0f, 4);
    const float band = std::exp(-std::pow((y - 0.4f * x - 120) / 140.0f, 2.0f));
    const float n = std::fmax(0.0f, cloud - 0.35f) * band;
    const float star = Hash(x, y);
    const int sparkle = star > 0.9985f ? static_cast<int>((star - 0.9985f) / 0.0015f * 230) : 0;
    return Rgb(static_cast<int>(10 + 200 * n) + sparkle, static_cast<int>(6 + 70 * n) + sparkle,
               static_cast<int>(24 + 230 * n) + sparkle);
  });
  const auto screen = Image(512, 256, [](int x, int y) { return Rgb(20, 30 + y / 8, 60 + x / 8); });
  return WriteBmp("velmora.bmp", velmora) && WriteBmp("chrome.bmp", chrome) &&
         WriteJpeg("marble.JPG", marble) && WriteBmp("tiles.bmp", tiles) && WriteBmp("glow.bmp", glow) &&
         WriteBmp("plate.bmp", plate) && WriteBmp("rings.bmp", rings) && WriteBmp("skin.bmp", skin) &&
         WriteBmp("screen.bmp", screen) && WriteBmp("space.bmp", space);
}

// Captions drawn at 640 x 480; the effects scale them to the frame.
bool WriteCaptions() {
  Picture title(640, 480);  // black: added over the opening scene
  DrawText(title, "VELMORA", 320, 36, 14, Rgb(255, 236, 190));
  DrawText(title, "A SHOW MADE OF CODE", 320, 410, 5, Rgb(190, 210, 255));
  Picture credits(640, 480);  // black: added over the orrery
  const int rows[] = {60, 140, 176, 240, 276, 340, 376};
  const char* lines[] = {"CREDITS",
                         "MUSIC",
                         "COMPOSED AND SYNTHESISED HERE",
                         "PICTURES AND SHAPES",
                         "MADE BY THE SHOW'S OWN TOOLS",
                         "ENGINE",
                         "VELMORA, BUILT FROM SOURCE"};
  for (int i = 0; i < 7; ++i)
    DrawText(credits, lines[i], 320, rows[i], i == 0 ? 7 : (i % 2 ? 3 : 3.4f),
             i == 0 ? Rgb(255, 236, 190) : (i % 2 ? Rgb(150, 170, 220) : Rgb(255, 255, 255)));
  Picture farewell(640, 480);  // a grey map: the wobbling light of the end
  DrawText(farewell, "THANK YOU", 320, 150, 10, Grey(255));
  DrawText(farewell, "FOR WATCHING", 320, 260, 6, Grey(230));
  Picture chapters[2] = {Picture(640, 480), Picture(640, 480)};
  DrawText(chapters[0], "I  FLIGHT", 320, 400, 5, Rgb(255, 255, 255));
  DrawText(chapters[1], "II  LIGHT AND SHADOW", 320, 400, 5, Rgb(255, 255, 255));
  // The wipe of tfade: dark changes first, so it sweeps from the centre out
  // in a spiral.
  const auto wipe = Image(320, 240, [](int x, int y) {
    const float angle = std::atan2(y - 120.0f, x - 160.0f) / (2 * PI) + 0.5f;
    const float d = Distance(x, y, 160, 120) / 200.0f;
    return Grey(static_cast<int>(255 * std::fmod(d * 0.7f + angle * 0.3f, 1.0f)));
  });
  return WriteBmp("title.bmp", title) && WriteBmp("credits.bmp", credits) &&
         WriteGreyBmp("farewell.bmp", farewell) && WriteBmp("chapter1.bmp", chapters[0]) &&
         WriteBmp("chapter2.bmp", chapters[1]) && WriteGreyBmp("wipe.bmp", wipe);
}

// A SetCam camera at eye looking at target: the scene moves by -eye, then
// turns so that the view direction becomes +z.
bool WriteLookAt(const std::string& name, float ex, float ey, float ez, float tx, float ty, float tz) {
  // The eye and the target must differ, or the length is 0 and the division fails. The scaling
  // also brings dy into -1 to 1, as asin needs.
  float dx = tx - ex, dy = ty - ey, dz = tz - ez;
  const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
  dx /= length, dy /= length, dz /= length;
  // Pitch comes from the height of the direction and yaw from its x and z; roll is 0. For
  // intro.cam the direction is (0, -0.39, 0.92), so the pitch is about -0.405 radians and the yaw
  // 0.
  const float camera[6] = {-ex, -ey, -ez, std::asin(dy), std::atan2(-dx, dz), 0.0f};
  return Write(name, BuildCamera(camera));
}

bool WriteCameras() {
  // bones.cam looks at y = 24, halfway up the tube that WriteTube builds.
  return WriteLookAt("intro.cam", 0, 30, -70, 0, 0, 0) && WriteLookAt("bones.cam", 0, 34, -62, 0, 24, 0) &&
         WriteLookAt("shadows.cam", 0, 70, -110, 0, 0, 0) && WriteLookAt("orbit.cam", 0, 60, -150, 0, 0, 0) &&
         WriteLookAt("tv.cam", 0, 8, -54, 0, 0, 0) && WriteLookAt("bump.cam", 0, 60, -40, 0, 0, 0);
}

// A tube along +y, radius 4 and 48 high, 8 sides and 16 rings: the bone-bent tentacle.
bool WriteTube() {
  constexpr int SIDES = 8, RINGS = 16;
  std::string obj = "# The tentacle bent by its bones, written by showgen.\n";
  char line[96];
  for (int r = 0; r <= RINGS; ++r)
    for (int s = 0; s < SIDES; ++s) {
      const float a = 2 * PI * s / SIDES, radius = 4.0f * (1.0f - 0.6f * r / RINGS);
      std::snprintf(line, sizeof line, "v %.4f %.4f %.4f\n", radius * std::cos(a), 48.0f * r / RINGS,
                    radius * std::sin(a));
      obj += line;
    }
  for (int r = 0; r <= RINGS; ++r)
    for (int s = 0; s <= SIDES; ++s) {
      std::snprintf(line, sizeof line, "vt %.4f %.4f\n", static_cast<float>(s) / SIDES,
                    static_cast<float>(r) / RINGS);
      obj += line;
    }
  obj += "usemtl skin\n";
  const auto v = [](int r, int s) { return r * SIDES + s % SIDES + 1; };
  const auto t = [](int r, int s) { return r * (SIDES + 1) + s + 1; };
  for (int r = 0; r < RINGS; ++r)
    for (int s = 0; s < SIDES; ++s) {
      std::snprintf(line, sizeof line, "f %d/%d %d/%d %d/%d %d/%d\n", v(r, s), t(r, s), v(r + 1, s),
                    t(r + 1, s), v(r + 1, s + 1), t(r + 1, s + 1), v(r, s + 1), t(r, s + 1));
      obj += line;
    }
  return Write("tube.obj", std::vector<unsigned char>(obj.begin(), obj.end()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: showgen OUTDIR\n");
    return 2;
  }
  outDir = argv[1];
  // Exits with 1 at the first failed write, leaving the files already written in place; wrong
  // usage exits with 2.
  return WriteEngineFiles() && WriteTextures() && WriteCaptions() && WriteCameras() && WriteTube() ? 0 : 1;
}
