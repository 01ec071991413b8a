#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the bundled show need.
# Does nothing when they are all present; uses sudo when not run as root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git clang clang-format libclang-rt-dev
  libsdl2-dev libjpeg62-turbo-dev libpng-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core timgm6mb-soundfont imagemagick xvfb ffmpeg liblz4-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}" >&2
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
