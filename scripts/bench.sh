#!/usr/bin/env bash
# Reruns every measurement of docs/performance.md on this machine in one
# sitting and writes them to bench-results.txt (or the file named as $1).
# Besides the build's packages it installs the peers the benches compare with
# (FluidSynth, TiMidity++); nothing of this is needed by the build or the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-bench-results.txt}")
build=${VELMORA_BUILD_DIR:-build}

scripts/setup.sh
scripts/install-packages.sh fluidsynth timidity openttd-openmsx  # the peers (and a song to measure with)
scripts/build.sh

velmora=$(realpath "$build/velmora")
demo=$(realpath "$build/demo")
scratch=$(mktemp -d /tmp/velmora-bench.XXXXXX)
trap 'rm -rf "$scratch"' EXIT

# timed LABEL COMMAND...: wall time, processor time and its share of one core.
timed() {
  local label=$1 times
  shift
  times=$( { TIMEFORMAT='%R %U %S'; time "$@" >/dev/null 2>&1; } 2>&1 | tail -1)
  awk -v label="$label" -v t="$times" 'BEGIN { split(t, a, " ");
    printf "%s: %.3f s wall, %.3f s CPU (%.0f%% of one core)\n", label, a[1], a[2] + a[3], 100 * (a[2] + a[3]) / a[1] }'
}

# wall COMMAND...: the wall time alone, in seconds.
wall() {
  { TIMEFORMAT='%R'; time "$@" >/dev/null 2>&1; } 2>&1 | tail -1
}

# Capture against the bench of the same show: frames per second from the wall
# time of the whole program (start-up included in both), and their ratio.
capture_beside_bench() {
  local label=$1 seconds=20
  shift
  local frames=$((seconds * 50)) benchWall captureWall
  benchWall=$(wall "$@" "$velmora" -C "$demo" --bench --size 640x480 --seconds $seconds)
  rm -rf "$scratch/frames"
  # Without ffmpeg on its PATH the capture makes no video.mp4 afterwards: the frames alone are timed.
  captureWall=$(wall "$@" env PATH=/nonexistent "$velmora" -C "$demo" --capture "$scratch/frames" --size 640x480 \
    --seconds $seconds)
  awk -v l="$label" -v f=$frames -v b="$benchWall" -v c="$captureWall" 'BEGIN {
    printf "%s: bench %.0f frames/s, capture %.0f frames/s: capture reaches %.0f%% of the uncapped draw rate\n",
           l, f / b, f / c, 100 * b / c }'
}

{
  echo "# $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) hardware threads,$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2)"
  echo "# load before the run: $(cut -d' ' -f1-3 /proc/loadavg)"
  for program in "$build"/bench/bench_*; do
    echo
    echo "## $(basename "$program")"
    "$program" 2>&1
  done
  echo
  echo "## bench_synth, keep_on_rolling.mid (openttd-openmsx): a dense song's level"
  "$build/bench/bench_synth" /usr/share/games/openttd/baseset/openmsx/keep_on_rolling.mid 2>&1
  echo
  echo "## velmora --bench, bundled show, 640x480, 20 s"
  "$velmora" -C "$demo" --bench --size 640x480 --seconds 20 2>/dev/null
  echo
  echo "## capture beside the bench, bundled show, 640x480, 20 s (1000 frames)"
  capture_beside_bench "all $(nproc) hardware threads"
  capture_beside_bench "4 processors (taskset -c 0-3)" taskset -c 0-3
  echo "## PNG encoders on the frames of that capture"
  "$build/bench/bench_png_writer" "$scratch/frames" 2>&1 | sed -n '/^PNG/,/^(x/p'
  echo
  echo "## --video, bundled show, 640x480, 20 s"
  timed "video.mp4 through ffmpeg" "$velmora" -C "$demo" --video "$scratch/show.mp4" --size 640x480 --seconds 20
  echo
  echo "## real-time playback, bundled show, 640x480, 20 s"
  timed "headless (silent device)" "$velmora" -C "$demo" --headless --size 640x480 --seconds 20
  timed "window, SDL offscreen driver (software GL), vsync on" \
    env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$velmora" -C "$demo" --window --size 640x480 --seconds 20
  if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    timed "window on this display, vsync on" "$velmora" -C "$demo" --window --size 640x480 --seconds 20
    timed "window on this display, vsync off" "$velmora" -C "$demo" --window --vsync off --size 640x480 --seconds 20
  fi
} 2>&1 | tee "$out"
echo "written: $out" >&2
