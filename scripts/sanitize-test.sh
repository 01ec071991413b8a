#!/usr/bin/env bash
# Builds everything with clang under AddressSanitizer and UBSan (the libFuzzer
# build), runs every test suite in it, and gives each fuzz target a short run.
# Any sanitizer report fails the run; leaks of system libraries are suppressed
# by name (tests/sanitizers/lsan.supp), never ours.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${VELMORA_BUILD_DIR:-build}-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_FUZZ=ON \
  -DVELMORA_BENCH=OFF -DVELMORA_WERROR="${VELMORA_WERROR:-OFF}" >/dev/null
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

# Each fuzz target for a few seconds on its seed corpus (made by the format
# writers, with the bundled show's files the tools built), in a scratch folder.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$build/fuzz/seeds/fuzz_seeds" "$scratch/seeds"
demo="$build/demo"
add_seeds() {  # add_seeds TARGET FILE...: those of the files that exist, into the target's corpus
  local dir="$scratch/seeds/$1"
  shift
  mkdir -p "$dir"
  for f in "$@"; do if [ -f "$f" ]; then cp "$f" "$dir/"; fi; done
}
add_seeds bsp "$demo"/*.bsp "$demo"/maps/*.bsp
add_seeds palette "$demo"/palette.lmp "$demo"/maps/palette.lmp
add_seeds midi "$demo"/*.mid
add_seeds ins "$demo"/*.ins
add_seeds ins_notes "$demo"/*.ins
add_seeds p3d "$demo"/*.p3d
add_seeds camera "$demo"/cam000.cam
add_seeds images "$demo"/*.bmp
add_seeds script "$demo"/test.scr
add_seeds script_run "$demo"/test.scr
add_seeds mapc demo/maps/halls.txt
add_seeds song_text demo/music/song.txt
add_seeds insbuild demo/music/bank.txt
add_seeds p3dwrite demo/scenes/*.txt
add_seeds bonwrite demo/scenes/tentacle_bones.txt
add_seeds pkfwrite demo/scenes/*_flight.txt
add_seeds textures "$demo"/*.bmp
seconds=${VELMORA_FUZZ_SECONDS:-10}
for target in "$build"/fuzz/fuzz_*; do
  name=$(basename "$target")
  corpus="$scratch/seeds/${name#fuzz_}"
  mkdir -p "$corpus"
  (cd "$scratch" && nice "$OLDPWD/$target" -max_total_time="$seconds" -timeout=25 "$corpus" >"$name.log" 2>&1) || {
    cat "$scratch/$name.log" >&2
    echo "$name: sanitizer report or crash (artifact in $scratch)" >&2
    exit 1
  }
  echo "$name: $(grep -o 'Done [0-9]* runs' "$scratch/$name.log" || echo 'ran') clean"
done
echo "fuzz targets: all ran clean"
