#!/usr/bin/env bash
# Configures and builds into build/ (or $VELMORA_BUILD_DIR), with $VELMORA_JOBS
# jobs (every processor by default). Arguments go to CMake's configure step;
# those after "--" name the targets to build (all by default). Warnings stop
# the build only when VELMORA_WERROR=ON (scripts/test.sh, CI, sets it).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${VELMORA_BUILD_DIR:-build}
configure=() targets=()
while [ $# -gt 0 ]; do
  if [ "$1" = "--" ]; then shift; targets=("$@"); break; fi
  configure+=("$1"); shift
done
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_WERROR="${VELMORA_WERROR:-OFF}" "${configure[@]}" >/dev/null
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build "$build" --parallel "${VELMORA_JOBS:-$(nproc)}" --target "${targets[@]}"
else
  cmake --build "$build" --parallel "${VELMORA_JOBS:-$(nproc)}"
fi
