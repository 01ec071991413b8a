#!/usr/bin/env bash
# Sets up, builds and runs every test suite: as built, the threaded suites
# under ThreadSanitizer, everything under AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
# CI: a compiler warning fails every build here (the desktop's, the sanitizers', the browser's).
export VELMORA_WERROR=ON
jobs=${VELMORA_JOBS:-$(nproc)}
scripts/setup.sh
scripts/setup-web.sh  # emscripten and chromium for the browser test
scripts/check-format.sh
scripts/build.sh
build=${VELMORA_BUILD_DIR:-build}
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# The threaded suites once more under ThreadSanitizer: the player thread's
# ticks against the song and bank commands of the main thread, the clock's
# wake-ups, and capture's encoder workers.
cmake -S . -B "$build-tsan" -G Ninja -DVELMORA_SANITIZE=thread -DVELMORA_BENCH=OFF -DVELMORA_WERROR=ON >/dev/null
cmake --build "$build-tsan" --target music_tests sound_tests video_tests --parallel "$jobs"
"$build-tsan/tests/sound/music_tests" --gtest_brief=1
"$build-tsan/tests/sound/sound_tests" --gtest_brief=1
"$build-tsan/tests/platform/video_tests" --gtest_brief=1
ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 600
# The whole suite again under AddressSanitizer and UBSan (clang), and each
# fuzz target for a few seconds on its seed corpus.
scripts/sanitize-test.sh
