#include "shell/startup.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/archive_format.h"
#include "core/console.h"
#include "core/cpu.h"
#include "core/fatal.h"
#include "core/file.h"
#include "core/stackheap.h"
#include "pd3d/pd3d.h"
#include "pd3d/startup_files.h"
#include "platform/headless/headless_video.h"
#include "platform/messagebox.h"
#include "platform/offline/capture_video.h"
#include "platform/soundkit.h"
#include "platform/thread.h"
#include "platform/window_platform.h"
#include "script/check.h"
#include "script/script.h"
#include "shell/artwork.h"
#include "shell/bench_mode.h"
#include "shell/capture_folder.h"
#include "shell/capture_movie.h"
#include "shell/display.h"
#include "shell/launcher.h"
#include "shell/main_loop.h"
#include "shell/map_viewer.h"
#include "shell/modules.h"
#include "shell/music_steps.h"
#include "shell/new_show.h"
#include "shell/run_limits.h"
#include "shell/run_up.h"
#include "shell/sheet_mode.h"
#include "shell/shell_state.h"
#include "shell/soak_log.h"
#include "shell/timeline_mode.h"
#include "shell/video_output.h"
#include "shell/watch.h"
#include "sound/clock.h"
#include "sound/sound.h"

#ifndef VELMORA_VERSION
#define VELMORA_VERSION "0"
#endif

namespace {

// Started outside a show's folder, the first thing to fail is the 3D engine's
// start-up pictures; say what is really missing.
void ReportNoShowFolder() {
  if (access("test.scr", F_OK) == 0 || access(ARCHIVE_FILE_NAME, F_OK) == 0) return;
  char here[512];
  if (!getcwd(here, sizeof here)) std::snprintf(here, sizeof here, ".");
  std::fprintf(stderr,
               "velmora: %s holds neither test.scr nor %s: is it a show's folder? (-C DIR names one)\n", here,
               ARCHIVE_FILE_NAME);
}

constexpr int EXIT_OK = 0, EXIT_FAILED = 1;
constexpr int64_t MIN_FREE_STACK = 250000;

void ErrorBox(const char* text) { ShowMessageBox(text, "Error", MESSAGE_BOX_OK); }

struct Frames {
  uint32_t* frame1 = nullptr;
  uint32_t* frame2 = nullptr;
};

// The output device and sound device each mode uses.
int PrepareMode(const ShellOptions& o) {
  char path[CAPTURE_PATH_MAX + 16];
  switch (o.mode) {
    case SHOW_MODE_HEADLESS:
      HeadlessVideoReset();
      DisplaySelectBackend(HeadlessVideoBackend());
      if (!o.audio) SoundKitRequestDevice(SOUND_DEVICE_SILENT);
      return 1;
    case SHOW_MODE_CAPTURE: {
      if (!CaptureFolderMake(o.captureDir, o.overwrite)) return 0;
      const int video = o.noVideo ? -1
                                  : CaptureMovieStart(o.captureDir, o.settings.screenWidth * o.scale,
                                                      o.settings.screenHeight * o.scale);
      CaptureVideoReset(o.captureDir, 0, video, o.scale);
      DisplaySelectBackend(OfflineVideoBackend());
      std::snprintf(path, sizeof path, "%s/audio.wav", o.captureDir);
      if (SoundKitOfflineOpen(path) != 0) {
        std::snprintf(path, sizeof path, "Can't write %s/audio.wav!", o.captureDir);
        ErrorBox(path);
        return 0;
      }
      SoundKitOfflineKeepWav(0);  // until the first frame
      if (video >= 0) SoundKitOfflineTee(CaptureMovieSound());
      std::snprintf(shellState.abandonOnSignal[0], ABANDON_PATH_MAX, "%s/audio.wav.part", o.captureDir);
      return 1;
    }
    case SHOW_MODE_VIDEO:
      if (!VideoOutputStart(o.videoFile, o.settings.screenWidth, o.settings.screenHeight, o.scale)) return 0;
      DisplaySelectBackend(OfflineVideoBackend());
      return 1;
    case SHOW_MODE_TIMELINE:
      HeadlessVideoReset();
      DisplaySelectBackend(HeadlessVideoBackend());
      SoundKitOfflineOpenSink(OfflineAudioSink{nullptr, nullptr});  // mixed for the clock and the markers
      TimelineBegin(o.json);
      return 1;
    case SHOW_MODE_SHEET:
      HeadlessVideoReset();
      DisplaySelectBackend(HeadlessVideoBackend());
      SoundKitOfflineOpenSink(OfflineAudioSink{nullptr, nullptr});  // mixed for the clock, then dropped
      SheetBegin(o.sheet, o.every, o.scale, o.settings.screenWidth, o.settings.screenHeight);
      return 1;
    case SHOW_MODE_BENCH:
      HeadlessVideoReset();
      DisplaySelectBackend(HeadlessVideoBackend());
      SoundKitOfflineOpenSink(OfflineAudioSink{nullptr, nullptr});  // mixed for the clock, then dropped
      BenchBegin(o.json, o.plot);
      return 1;
    default:
      InstallWindowMessageBoxes();
      DisplaySelectBackend(WindowVideoBackend());
      if (o.musicTime)
        SoundKitOfflineOpenSink(OfflineAudioSink{nullptr, nullptr});  // mixed for the clock only
      return 1;
  }
}

// Step 3: stack, StackHeap, frame buffers, 3D engine, processor. 1, or 0 after its message.
// quiet: the StackHeap's line is not printed again for each show of --watch.
int CoreStartup(Frames& f, bool quiet) {
  int64_t freeStack = PlatformFreeStackBytes();
  if (freeStack < MIN_FREE_STACK) {
    char text[64];
    std::snprintf(text, sizeof text, "Fatal:\nfree stack: %i!", static_cast<int>(freeStack));
    ErrorBox(text);
    return 0;
  }
  if (!StackHeapInit(STACK_HEAP_SIZE, quiet)) {
    ErrorBox("Can't initialize StackHeap\nNot enough memory available!");
    return 0;
  }
  const DisplaySettings& s = shellState.settings;
  const int32_t bytes = s.screenWidth * s.screenHeight * 4;
  f.frame1 = static_cast<uint32_t*>(pmalloc(bytes));
  f.frame2 = static_cast<uint32_t*>(pmalloc(bytes));
  if (!f.frame1 || !f.frame2) {
    ErrorBox("Out of memory!");
    return 0;
  }
  std::memset(f.frame1, 0, bytes);
  std::memset(f.frame2, 0, bytes);
  if (reinterpret_cast<uintptr_t>(f.frame1) & 1) {
    ErrorBox("Page wrong aligned!");
    return 0;
  }
  if (!Pd3dInit(s.screenWidth, s.screenHeight)) {
    ReportNoShowFolder();
    ErrorBox("Can't init pd3d!");
    return 0;
  }
  CheckProcessor();
  return 1;
}

void Shutdown(const Frames& f, const ShellOptions& o) {
  pfree(f.frame1);
  pfree(f.frame2);
  ReportOpenObjects();
  Pd3dShutdown();
  const bool offline = o.mode == SHOW_MODE_CAPTURE || o.mode == SHOW_MODE_VIDEO;
  if (offline) {
    CaptureFinishAudio();
    CaptureFinishFrames();
  }
  if (o.mode == SHOW_MODE_VIDEO && !VideoOutputFinish(o.videoFile)) shellState.fatalError = 1;
  SoundShutdown();
  // Closing the offline device completes audio.wav; a capture whose sound
  // could not be written out has failed.
  if (offline && SoundKitLastError()[0] != 0) shellState.fatalError = 1;
  FileLayerReset();  // the archive's directory, held for the run, goes back before the heap's report
  StackHeapClose();
  // A failed capture keeps no video: its frames or its sound are not all there.
  if (o.mode == SHOW_MODE_CAPTURE) CaptureMovieFinish(o.captureDir, !shellState.fatalError);
}

// After the display set-up failed: give the window system back what exists.
int DisplayFailed() {
  ReleaseDisplay();
  DestroyOutputWindow();
  SoundShutdown();
  return EXIT_FAILED;
}

// Ctrl+C (or a TERM signal) ends the show through the normal shutdown, so the
// reports are written and a capture's WAV file is completed.
// A second one ends the program at once, so a run stuck on its output (a
// stalled ffmpeg, a full disk) can always be stopped; the ffmpeg child goes
// with it, and the temporary files being written are removed, so no half file
// is left under any name. Only async-signal-safe calls here.
void OnInterrupt(int signal) {
  if (shellState.signalsTaken == 0) {
    shellState.signalsTaken = 1;
    shellState.interrupted = 1;
    return;
  }
  const pid_t child = shellState.videoPipe.pid;
  if (child > 0 && kill(child, SIGKILL) == 0) waitpid(child, nullptr, 0);
  for (const char* path : shellState.abandonOnSignal)
    if (path[0]) unlink(path);
  std::signal(signal, SIG_DFL);
  raise(signal);
}

// The capture's drawFrame: the folder becomes this run's at its first frame.
void CaptureDrawAndPresent() {
  CaptureFolderClaim();
  DrawAndPresent();
}

void CatchInterrupts() {
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
}

void ReportStartPastEnd(const StartPoint& start, int64_t steps) {
  char where[128];
  if (start.label[0])
    std::snprintf(where, sizeof where, "the label [%s] is never reached", start.label);
  else
    std::snprintf(where, sizeof where, "%.2f s lies past the show's end", start.seconds);
  std::fprintf(stderr, "velmora: --start: %s: the show ends at %.2f s\n", where, StepSeconds(steps));
}

MainLoopHooks HooksFor(const ShellOptions& o) {
  if (o.mode == SHOW_MODE_TIMELINE) return MusicTimeHooks(TimelineSkipDraw, TimelineAfterFrame);
  void (*afterFrame)(int64_t) = o.mode == SHOW_MODE_BENCH   ? BenchAfterFrame
                                : o.mode == SHOW_MODE_SHEET ? SheetAfterFrame
                                : o.soakLog                 ? SoakLogAfterFrame
                                                            : RunLimitsAfterFrame;
  if (o.mode == SHOW_MODE_CAPTURE) return MusicTimeHooks(CaptureDrawAndPresent, afterFrame);
  if (o.mode == SHOW_MODE_VIDEO || o.mode == SHOW_MODE_BENCH || o.mode == SHOW_MODE_SHEET || o.musicTime)
    return MusicTimeHooks(DrawAndPresent, afterFrame);
  MainLoopHooks hooks = ShowMainLoopHooks();  // on the wall clock
  hooks.afterFrame = afterFrame;
  return hooks;
}

// One show from its sound start-up to its end, or to a reload or jump of
// --watch (then *again is set and the next show starts at o.start). The
// display is set up by the first show and kept by the next.
int PlayShow(ShellOptions& o, Frames& frames, bool* again) {
  *again = false;
  if (!SoundStartup()) {
    ErrorBox("No sound device found!");
    return EXIT_FAILED;
  }
  if (!CoreStartup(frames, shellState.watch.loads > 0)) {
    SoundShutdown();
    return EXIT_FAILED;
  }
  const DisplaySettings& s = shellState.settings;
  SetScriptFrameSize(s.screenWidth, s.screenHeight);
  if (!ScriptEngineInit(frames.frame1, frames.frame2)) {
    SoundShutdown();
    return EXIT_FAILED;
  }
  if (!LoadScript("test.scr")) {
    ErrorBox("scriptfile not found!");
    SoundShutdown();
    return EXIT_FAILED;
  }
  if (!RunUpSetTarget(o.start)) {
    SoundShutdown();
    return EXIT_USAGE;
  }
  while (!RunTo()) {
  }
  MainLoopState loop;
  loop.baseTime = ScriptTime();
  {
    SoundKitGuard hold;  // no tick may be half done while the clock is cleared
    SetTimerTicks(0);
  }

  if (!shellState.display.windowOpen) {
    DrawWindowIcon(shellState.launcher.icon);
    const VideoImage icon{shellState.launcher.icon, ICON_SIZE, ICON_SIZE};
    if (!DisplayInit(icon, s.screenWidth, s.screenHeight, s.screenBpp, s.windowed)) return DisplayFailed();
    CatchInterrupts();
  }
  MainLoopHooks hooks = HooksFor(o);
  if (o.watch) WatchHooks(&hooks);
  const int32_t runUp = RunUp(loop);
  StartPoint next;
  if (runUp == RUN_UP_PAST_END && WatchPastEnd(loop.steps, &next)) {
    *again = true;
  } else if (runUp == RUN_UP_PAST_END) {
    ReportStartPastEnd(o.start, loop.steps);
  }
  if (runUp == RUN_UP_REACHED) {
    if (o.mode == SHOW_MODE_BENCH) BenchStartClock();
    if (o.watch) WatchShown(shellState.runUp.firstStep);
    if (shellState.runUp.presentedFirst && hooks.afterFrame) hooks.afterFrame(loop.steps);
    RunMainLoop(hooks, loop);
    *again = WatchNextStart(&next);
  }
  if (*again) {
    // Everything the old show holds goes before the next one loads: its
    // sound first (the player thread stops), then every module's state and
    // the StackHeap with it.
    SoundShutdown();
    ResetShowModules();
    o.start = next;
    return EXIT_OK;
  }
  ConsoleEndLine();  // the reports of the shutdown start on a line of their own
  SoakLogClose();
  Shutdown(frames, o);  // a second signal while ffmpeg finishes the video still ends everything
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  if (shellState.fatalError) return EXIT_FAILED;
  return runUp == RUN_UP_PAST_END ? EXIT_USAGE : shellState.quitCode;
}

}  // namespace

int RunShow(const ShellOptions& options) {
  ResetShowModules();  // a show before this one in the process left nothing behind
  ShellStateReset();
  shellState.settings = options.settings;
  shellState.display.vsync = options.vsync;
  SetFatalExitHandler(ShellFatalExit);
  if (!PrepareMode(options)) return EXIT_FAILED;
  ShellOptions o = options;  // --watch: each show after the first starts where the last stood
  RunUpPrepareSound(o);
  if (o.soakLog && !SoakLogOpen(o.soakLog)) return EXIT_FAILED;
  RunLimitsInit(o.seconds, o.mode == SHOW_MODE_CAPTURE ? RUN_OUTPUT_FILES
                           : o.mode == SHOW_MODE_VIDEO ? RUN_OUTPUT_VIDEO
                                                       : RUN_OUTPUT_NONE);

  if (o.mode == SHOW_MODE_NORMAL && o.showDialog) {
    int32_t result = RunLauncherDialog();
    if (result == LAUNCHER_RESULT_CANCEL) return EXIT_OK;
    if (result != LAUNCHER_RESULT_START) {
      ErrorBox("Can't open the launcher dialog: no display?\n(--headless and --capture run without one)");
      return EXIT_FAILED;
    }
  }

  // Without a display the window cannot open: say so before the sound device is asked for.
  if (o.mode == SHOW_MODE_NORMAL && !o.showDialog && !DisplayPresent()) {
    std::fprintf(stderr,
                 "velmora: no display to open the window on (--headless, --capture and --video run "
                 "without one)\n");
    return EXIT_FAILED;
  }

  if (o.watch && !WatchBegin()) return EXIT_FAILED;
  Frames frames;
  bool again = false;
  int status = PlayShow(o, frames, &again);
  while (again) {
    RunUpPrepareSound(o);
    status = PlayShow(o, frames, &again);
  }
  WatchEnd();
  return status;
}

int ShellMain(int argc, char** argv) {
  ShellOptions options;
  char error[ABANDON_PATH_MAX + 256];  // a refusal names the capture folder
  if (!ParseOptions(argc, argv, &options, error, sizeof error)) {
    std::fprintf(stderr, "velmora: %s\n", error);
    return EXIT_USAGE;
  }
  if (options.mode == SHOW_MODE_HELP) {
    PrintUsage();
    return EXIT_OK;
  }
  if (options.mode == SHOW_MODE_VERSION) {
    std::printf("velmora %s\n", VELMORA_VERSION);
    return EXIT_OK;
  }
  if (options.directory && chdir(options.directory) != 0) {
    const int why = errno;
    std::error_code unused;
    // ENOTDIR also names a file met on the way (FILE/below), where nothing of that name exists.
    const bool exists = std::filesystem::exists(options.directory, unused);
    std::fprintf(stderr, "velmora: can't change to %s: %s\n", options.directory,
                 why == ENOENT || (why == ENOTDIR && !exists) ? "it does not exist"
                 : why == ENOTDIR                             ? "it is not a folder"
                                                              : std::strerror(why));
    return EXIT_FAILED;
  }
  if (options.mode == SHOW_MODE_NEW) return WriteNewShow(options.newShow);
  if (options.mode == SHOW_MODE_CAPTURE &&
      !CaptureFolderCheck(options.captureDir, options.overwrite, error, sizeof error)) {
    std::fprintf(stderr, "velmora: %s\n", error);
    return EXIT_USAGE;
  }
  if (options.viewMap) return RunMapViewer(options);
  InstallShowModules();
  if (options.mode == SHOW_MODE_CHECK) {
    // The script, then the files without which the 3D engine cannot start.
    const int status = CheckScript("test.scr");
    const int missing = CheckStartupFiles();
    ReportNoShowFolder();  // forgetting -C is the common reason for all of them
    return missing > 0 ? EXIT_FAILED : status;
  }
  const int status = RunShow(options);
  if (options.mode == SHOW_MODE_BENCH &&
      !BenchReport(status))  // also after a failed start-up: gives stdout back
    return EXIT_FAILED;
  if (options.mode == SHOW_MODE_TIMELINE) TimelineReport(status);
  if (options.mode == SHOW_MODE_VIDEO)
    VideoOutputAbandon(options.videoFile);  // still running only when the start-up failed
  // A show that failed leaves no sheet: its pictures would stop where it did.
  if (options.mode == SHOW_MODE_SHEET && status == EXIT_OK && !SheetFinish()) return EXIT_FAILED;
  if (options.mode == SHOW_MODE_CAPTURE) {
    CaptureMovieAbandon(options.captureDir);  // still running only when the start-up failed
    CaptureFolderRelease();
  }
  return status;
}
