#!/usr/bin/env bash
# Installs what the browser build and its test need: Debian's emscripten and chromium, and
# Debian's source lists (deb-src), from which scripts/web.sh takes libjpeg, zlib and libpng.
# Does nothing when all are present; uses sudo when not run as root.
set -euo pipefail
cd "$(dirname "$0")/.."
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
changed=0
if ! grep -rqs "^Types: deb-src\|^deb-src " /etc/apt/sources.list /etc/apt/sources.list.d/; then
  main=/etc/apt/sources.list.d/debian.sources
  if [ -f "$main" ]; then
    # The same archive and suites as the binary packages, for source packages.
    sed 's/^Types: deb$/Types: deb-src/' "$main" | $sudo tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
  else
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | $sudo tee /etc/apt/sources.list.d/debian-src.list >/dev/null
  fi
  changed=1
fi
# The new source lists take effect with the next update.
update=()
if [ $changed = 1 ]; then update=(--update); fi
scripts/install-packages.sh "${update[@]}" emscripten chromium dpkg-dev
