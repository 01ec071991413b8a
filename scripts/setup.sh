#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the bundled show need.
# Does nothing when they are all present; uses sudo when not run as root.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config git clang clang-format libclang-rt-dev
  libsdl2-dev libjpeg62-turbo-dev libpng-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core timgm6mb-soundfont imagemagick xvfb ffmpeg liblz4-dev
)
scripts/install-packages.sh "${packages[@]}"
