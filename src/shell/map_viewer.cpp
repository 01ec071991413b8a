/*
 * Shows one world map without the script engine: a free flight in a window, or a captured full
 * turn from the start point. RunMapViewer checks the mode, chooses the video backend and moves the
 * process into the map's folder; ShowMap then loads the map, points the rasterizer at its buffers
 * and hands over to Fly or Turn, which draw each picture through Draw. Settings, backend, loaded
 * world and raster target are global state, so the order of set-up and release matters. Paths that
 * must keep their meaning are made absolute before the folder changes.
 */
#include "shell/map_viewer.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "bsp/bsp_loader.h"
#include "bsp/draw_bsp.h"
#include "bsp/entities.h"
#include "core/escape.h"
#include "core/fatal.h"
#include "core/file.h"
#include "core/stackheap.h"
#include "pd3d/pd3d_state.h"
#include "platform/messagebox.h"
#include "platform/offline/capture_video.h"
#include "platform/window_platform.h"
#include "raster/raster.h"
#include "shell/artwork.h"
#include "shell/capture_folder.h"
#include "shell/display.h"
#include "shell/map_flight.h"
#include "shell/run_limits.h"
#include "shell/shell_state.h"

namespace {

constexpr int EXIT_OK = 0, EXIT_FAILED = 1;
// A full circle in radians, the unit of the camera's yaw.
constexpr float TURN = 6.2831853f;
constexpr uint32_t VOID = 0x00000000;  // where no face is drawn

int Refuse(const char* text) {
  std::fprintf(stderr, "velmora: %s\n", text);
  return EXIT_USAGE;
}

// The frame and depth buffer of the view, drawn by the world-map draw.
struct MapView {
  uint32_t* frame = nullptr;
  int16_t* depth = nullptr;
  // A count of pixels, not bytes: 640x480 gives 307200, so the frame takes 1228800 bytes and the
  // depth buffer 614400.
  int32_t pixels = 0;
};

// DrawBsp receives only the frame; the depth buffer reaches it through raster.target.zBuffer,
// which ShowMap must have set to v.depth before the first call. Both buffers are cleared for each
// picture because pixels that no face covers would keep the last one.
void Draw(const MapView& v, const MapCamera& c) {
  std::fill(v.frame, v.frame + v.pixels, VOID);
  std::memset(v.depth, 0, sizeof(int16_t) * static_cast<size_t>(v.pixels));
  DrawBsp(v.frame, c.eye[0], c.eye[1], c.eye[2], c.pitch, -c.yaw, 0.0f);
  Present(v.frame, v.pixels);
}

// Until Escape or the close box, or after limit seconds when it is positive.
void Fly(const MapView& v, MapCamera camera, double limit) {
  const VideoBackend& b = *shellState.display.backend;
  if (b.capturePointer) b.capturePointer(1);
  // The steady clock does not follow changes of the system time, so neither the step lengths nor
  // the limit can jump with it.
  const auto begin = std::chrono::steady_clock::now();
  auto last = begin;
  while (PumpMessages()) {
    const auto now = std::chrono::steady_clock::now();
    // The limit counts real time from the start, stalls included, while the camera's own step is
    // capped below.
    if (limit > 0 && std::chrono::duration<double>(now - begin).count() >= limit) break;
    float seconds = std::chrono::duration<float>(now - last).count();
    last = now;
    // A stall of 2 s moves the camera as if 0.1 s had passed: 32 units at the default speed of
    // 320, not 640.
    if (seconds > 0.1f) seconds = 0.1f;  // after a stall the view does not jump
    VideoInput input;
    b.readInput(&input);
    FlyStep(camera, input, seconds);
    Draw(v, camera);
  }
  // The loop can also end because the window was closed, so the pointer is given back only while
  // the window is open.
  if (shellState.display.windowOpen && b.capturePointer) b.capturePointer(0);
}

void Turn(const MapView& v, MapCamera camera) {
  const float start = camera.yaw;
  for (int i = 0; i < MAP_VIEWER_TURN_FRAMES && PumpMessages(); ++i) {
    // Each angle is worked out from the start, not added to the last one, so rounding does not
    // build up. Picture 0 is the start view, picture 18 a quarter turn on, and picture 71 stops 5
    // degrees short of the start, so the sequence repeats without a doubled frame.
    camera.yaw = start + TURN * static_cast<float>(i) / MAP_VIEWER_TURN_FRAMES;
    Draw(v, camera);
  }
  // Reached as well when the quit message cuts the turn short.
  CaptureFinishFrames();
}

// Opens the map from its own folder; the name inside it in *base.
bool EnterMapFolder(const char* path, std::string* base) {
  const std::filesystem::path p(path);
  *base = p.filename().string();
  const std::filesystem::path folder = p.parent_path();
  std::error_code error;
  // "maps/a.bsp" gives the base "a.bsp" and a change to "maps"; a bare "a.bsp" or a folder that
  // does not exist keeps the whole path and the current folder. Only a failed change into an
  // existing folder returns false.
  if (folder.empty() || !std::filesystem::is_directory(folder, error)) {
    *base = path;  // perhaps a member of the current folder's archive
    return true;
  }
  return chdir(folder.c_str()) == 0;
}

int ShowMap(const ShellOptions& o, const char* name) {
  std::vector<BspEntity> entities;
  std::string error;
  // The entities are read before the world, so a failure here leaves no loaded map to free.
  if (!ReadBspEntities(name, &entities, &error)) {
    std::fprintf(stderr, "velmora: %s\n", Escaped(error.c_str()).text);
    return EXIT_FAILED;
  }
  BspStart start;
  if (!FindPlayerStart(entities, &start))
    std::fprintf(stderr, "velmora: %s has no info_player_start: the view starts at the origin\n", name);
  SetBspLight(o.quakeLight ? BspLight::QUAKE : BspLight::ENGINE);
  const int loaded = ReadBspFile(name);
  if (loaded != BSP_LOADED) {
    std::fprintf(stderr, "velmora: %s cannot be shown%s%s\n", o.viewMap, bspWorld.refusal[0] ? ": " : "",
                 Escaped(bspWorld.refusal).text);
    if (!std::filesystem::exists("palette.lmp"))  // the viewer stands in the map's folder
      std::fprintf(stderr,
                   "velmora: no palette.lmp beside %s: a map's palette (256 RGB triples) lies beside it\n",
                   o.viewMap);
    return EXIT_FAILED;
  }
  const DisplaySettings& s = shellState.settings;
  MapView view;
  view.pixels = s.screenWidth * s.screenHeight;
  view.frame = static_cast<uint32_t*>(pmalloc(view.pixels * 4));
  view.depth = static_cast<int16_t*>(pmalloc(view.pixels * 2));
  if (!view.frame || !view.depth) {
    FreeBsp();
    std::fprintf(stderr, "velmora: out of memory for a %dx%d view\n", s.screenWidth, s.screenHeight);
    return EXIT_FAILED;
  }
  Pd3dStateReset();
  RasterReset();
  // Viewport, projection factor and depth target are written after the two resets, so that they
  // outlast them.
  SetRasterViewport(s.screenWidth, s.screenHeight);
  raster.projectionFactor = static_cast<float>(s.screenWidth / 2);
  raster.target.zBuffer = view.depth;

  DrawWindowIcon(shellState.launcher.icon);
  // The image refers to the pixels DrawWindowIcon has just drawn, so the drawing has to come
  // before DisplayInit uses them.
  const VideoImage icon{shellState.launcher.icon, ICON_SIZE, ICON_SIZE};
  int status = EXIT_OK;
  if (DisplayInit(icon, s.screenWidth, s.screenHeight, s.screenBpp, s.windowed)) {
    const MapCamera camera{{start.eye[0], start.eye[1], start.eye[2]}, start.yaw, 0.0f};
    if (o.mode == SHOW_MODE_CAPTURE) {
      CaptureFolderClaim();  // the map is read and the output is up: the turn's frames follow
      Turn(view, camera);
    } else {
      Fly(view, camera, o.seconds);
    }
    DestroyOutputWindow();
  } else {
    status = EXIT_FAILED;
  }
  ReleaseDisplay();
  if (bspWorld.loaded) FreeBsp();
  pfree(view.depth);
  pfree(view.frame);
  // Fly and Turn return nothing, so an error raised while drawing shows only in the fatalError
  // flag, which overrides a good status.
  return shellState.fatalError ? EXIT_FAILED : status;
}

}  // namespace

int RunMapViewer(const ShellOptions& o) {
  if (o.mode != SHOW_MODE_NORMAL && o.mode != SHOW_MODE_CAPTURE)
    return Refuse("--view-map goes with --capture, --size, --window and --fullscreen only");
  ShellStateReset();
  // Copied after ShellStateReset, which would otherwise come last and decide the settings.
  shellState.settings = o.settings;
  shellState.display.vsync = o.vsync;
  SetFatalExitHandler(ShellFatalExit);
  if (o.mode == SHOW_MODE_CAPTURE) {
    if (!CaptureFolderMake(o.captureDir, o.overwrite)) return EXIT_FAILED;
    std::error_code ignored;
    // Made absolute before EnterMapFolder runs: a relative folder such as "out" would otherwise be
    // looked for inside the map's folder.
    const std::string folder = std::filesystem::absolute(o.captureDir, ignored).string();
    CaptureVideoReset(folder.c_str(), 0, -1, o.scale);
    DisplaySelectBackend(OfflineVideoBackend());
  } else {
    InstallWindowMessageBoxes();
    DisplaySelectBackend(WindowVideoBackend());
  }
  std::string name;
  if (!EnterMapFolder(o.viewMap, &name)) {
    std::fprintf(stderr, "velmora: can't change to the folder of %s\n", o.viewMap);
    if (o.mode == SHOW_MODE_CAPTURE) CaptureFolderRelease();
    return EXIT_FAILED;
  }
  if (!StackHeapInit(STACK_HEAP_SIZE)) {
    std::fprintf(stderr, "velmora: can't initialize the StackHeap\n");
    return EXIT_FAILED;
  }
  FileLayerReset();
  const int status = ShowMap(o, name.c_str());
  FileLayerReset();
  // Comes after ShowMap, which has given back its frame and depth buffer by then.
  StackHeapClose();
  if (o.mode == SHOW_MODE_CAPTURE) CaptureFolderRelease();  // a map that failed leaves no new folder
  return status;
}
