#!/usr/bin/env bash
# Sets up, builds and plays the bundled show from its data.vm. Without a display the show is
# captured instead: frames and sound go to capture/ (a video too when ffmpeg is installed).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# The engine, the tools and the show's data; scripts/test.sh builds the tests and benches too.
scripts/build.sh -- velmora velmora_tools demo_archive
build=${VELMORA_BUILD_DIR:-build}
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/velmora" -C "$build/demo-vm" "$@"
fi
echo "No display: capturing the show to capture/" >&2
# -C changes the folder first: the capture folder is named from here.
"$build/velmora" -C "$build/demo-vm" --capture "$PWD/capture" --overwrite "$@"
echo "frames: $PWD/capture/frame_*.png (50 a second)" >&2
echo "sound:  $PWD/capture/audio.wav" >&2
# velmora itself names the video it made ("video: ...") and says why one failed; only a
# missing ffmpeg is said here.
if [ ! -f capture/video.mp4 ] && ! command -v ffmpeg >/dev/null; then
  echo "video:  none (install ffmpeg for capture/video.mp4)" >&2
fi
