#!/usr/bin/env bash
# Builds everything with clang under AddressSanitizer and UBSan (the libFuzzer
# build), runs every test suite in it, and gives each fuzz target a short run.
# Any sanitizer report fails the run; leaks of system libraries are suppressed
# by name (tests/sanitizers/lsan.supp), never ours.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${VELMORA_BUILD_DIR:-build}-asan
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_FUZZ=ON \
  -DVELMORA_BENCH=OFF >/dev/null
cmake --build "$build" --parallel "${VELMORA_JOBS:-$(nproc)}"

# SDL unloads the GL and D-Bus libraries it opened before the leak check runs,
# which leaves their frames nameless and their still-referenced blocks looking
# lost: keep the ones present mapped for the whole run.
preload=()
for lib in libdbus-1.so.3 libEGL_mesa.so.0 libGLX_mesa.so.0 dri/swrast_dri.so; do
  for dir in /lib/x86_64-linux-gnu /usr/lib/x86_64-linux-gnu /usr/lib64 /usr/lib; do
    if [ -e "$dir/$lib" ]; then preload+=("$dir/$lib"); break; fi
  done
done
export LD_PRELOAD="${preload[*]:-}"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
ctest --test-dir "$build" --output-on-failure --parallel "${VELMORA_JOBS:-$(nproc)}" --timeout 900

# Each fuzz target for a few seconds from an empty corpus, in a scratch folder.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for target in "$build"/fuzz/fuzz_*; do
  name=$(basename "$target")
  mkdir -p "$scratch/$name"
  (cd "$scratch" && "$OLDPWD/$target" -max_total_time=5 -runs=20000 "$name" >"$name.log" 2>&1) || {
    cat "$scratch/$name.log" >&2
    echo "$name: sanitizer report or crash (artifact in $scratch)" >&2
    exit 1
  }
done
echo "fuzz targets: all ran clean"
