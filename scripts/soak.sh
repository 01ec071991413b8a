#!/usr/bin/env bash
# The soak: the bundled show's data with soak/test.scr, which loads, plays and
# releases everything and jumps back to its start, played headless in real time
# on the silent device. Writes a line per loop (memory, StackHeap table, music
# clock beside the picture) to the log and checks the figures at the end.
#   scripts/soak.sh [SECONDS (3600)] [LOG (soak.log)]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-3600}
log=$(realpath -m "${2:-soak.log}")
build=${VELMORA_BUILD_DIR:-build}
[ -x "$build/velmora" ] && [ -f "$build/demo/intro.p3d" ] || scripts/build.sh -- velmora velmora_tools demo_archive
show=$(mktemp -d)
trap 'rm -rf "$show"' EXIT
find "$build/demo" -maxdepth 1 -type f ! -name cmake_install.cmake -exec cp {} "$show/" \;
cp soak/test.scr "$show/"
status=0
(cd "$show" && SDL_AUDIODRIVER=dummy "$OLDPWD/$build/velmora" --headless --seconds "$seconds" --soak-log "$log") \
  >"$log.out" 2>&1 || status=$?
soak/check-log.sh "$log"
exit "$status"
