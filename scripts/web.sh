#!/usr/bin/env bash
# Builds the show for web browsers with Debian's emscripten into a static folder
# (index.html, velmora.js, velmora.wasm, data.vm) that any web server can serve.
#   scripts/web.sh [--out DIR]   build into DIR (default build-web/site)
#   scripts/web.sh --serve       build, then serve the folder on http://localhost:8027/
# The engine is built by the desktop's CMake files with emscripten's toolchain
# into build-web/engine; libjpeg (and zlib, libpng for the engine's PNG writer)
# are built for WebAssembly from Debian's source packages (scripts/setup-web.sh
# enables them). VELMORA_JOBS sets the number of build jobs (every processor).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=build-web/site
serve=0
while [ $# -gt 0 ]; do
  case "$1" in
    --out) out=$2; shift 2 ;;
    --serve) serve=1; shift ;;
    *) echo "web.sh: unknown option '$1' (use --out DIR or --serve)" >&2; exit 2 ;;
  esac
done
command -v emcc >/dev/null || { echo "web.sh: emcc not found; scripts/setup-web.sh installs Debian's emscripten" >&2; exit 1; }
# Debian's emscripten runs its JavaScript tools with node and finds their modules in Debian's folder.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
work=build-web
deps=$work/deps
mkdir -p "$deps" "$out"
jobs=${VELMORA_JOBS:-$(nproc)}

# --- C libraries from Debian's sources -------------------------------------------------------
fetch_source() {  # package, folder glob
  local folder
  folder=$(ls -d "$deps"/$2 2>/dev/null | head -1 || true)
  if [ -z "$folder" ]; then
    # The newest source first; a security update's source may be missing from
    # the mirror, so the release's own version is tried next.
    (cd "$deps" && { apt-get source -qq "$1" >/dev/null 2>&1 ||
      apt-get source -qq "$1/$(. /etc/os-release && echo "$VERSION_CODENAME")" >/dev/null 2>&1; }) || {
      echo "web.sh: 'apt-get source $1' failed: Debian's source lists (deb-src) are needed; run scripts/setup-web.sh" >&2
      exit 1
    }
    folder=$(ls -d "$deps"/$2 | head -1)
  fi
  echo "$folder"
}
jpeg_src=$(fetch_source libjpeg-turbo 'libjpeg-turbo-[0-9]*/')
zlib_src=$(fetch_source zlib 'zlib-[0-9]*/')
png_src=$(fetch_source libpng1.6 'libpng1.6-[0-9]*/')
jpeg_src=${jpeg_src%/}; zlib_src=${zlib_src%/}; png_src=${png_src%/}

if [ ! -f "$deps/jpeg/libjpeg.a" ]; then
  # No SIMD (its code is x86 and Arm assembly); the type sizes are given because
  # CMake's probes cannot run a WebAssembly program.
  emcmake cmake -S "$jpeg_src" -B "$deps/jpeg" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWITH_SIMD=0 \
    -DENABLE_SHARED=0 -DWITH_TURBOJPEG=0 -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE \
    -DUNSIGNED_LONG=4 >/dev/null
  cmake --build "$deps/jpeg" --target jpeg-static --parallel "$jobs" >/dev/null
fi
if [ ! -f "$deps/z/libz.a" ]; then
  mkdir -p "$deps/z"
  for f in adler32 compress crc32 deflate infback inffast inflate inftrees trees uncompr zutil; do
    emcc -O2 -c "$zlib_src/$f.c" -o "$deps/z/$f.o"
  done
  emar rcs "$deps/z/libz.a" "$deps"/z/*.o
fi
if [ ! -f "$deps/png/libpng.a" ]; then
  mkdir -p "$deps/png"
  cp "$png_src/scripts/pnglibconf.h.prebuilt" "$deps/png/pnglibconf.h"
  for f in png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset pngtrans pngwio \
           pngwrite pngwtran pngwutil; do
    emcc -O2 -I"$deps/png" -I"$zlib_src" -DPNG_ARM_NEON_OPT=0 -c "$png_src/$f.c" -o "$deps/png/$f.o"
  done
  emar rcs "$deps/png/libpng.a" "$deps"/png/*.o
fi
# Their public headers in one folder, as an installed library has them.
include=$deps/include
mkdir -p "$include"
cp "$jpeg_src"/{jpeglib.h,jmorecfg.h,jerror.h} "$deps/jpeg/jconfig.h" "$zlib_src"/{zlib.h,zconf.h} \
  "$png_src"/{png.h,pngconf.h} "$deps/png/pnglibconf.h" "$include/"

# --- The engine: the desktop's CMake files with emscripten's toolchain -----------------------
# The objects of an earlier build by hand are not used any more.
rm -rf "$work/obj" "$work/sources.txt" "$work/flags.txt"
dep=$(realpath "$deps")
emcmake cmake -S . -B "$work/engine" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DJPEG_INCLUDE_DIR="$dep/include" -DJPEG_LIBRARY="$dep/jpeg/libjpeg.a" \
  -DPNG_PNG_INCLUDE_DIR="$dep/include" -DPNG_LIBRARY="$dep/png/libpng.a" \
  -DZLIB_INCLUDE_DIR="$dep/include" -DZLIB_LIBRARY="$dep/z/libz.a" -DVELMORA_WERROR="${VELMORA_WERROR:-OFF}" >/dev/null
cmake --build "$work/engine" --target velmora --parallel "$jobs"
cp "$work/engine/velmora.js" "$work/engine/velmora.wasm" "$work/engine/index.html" "$out/"

# --- The bundled show: the archive the desktop build packs, build/demo-vm/data.vm --------------
# (only what the show reads; build/demo also holds the generators' objects and CMake files).
# The tests call this with the native build done (VELMORA_WEB_NATIVE_BUILT=1).
[ -n "${VELMORA_WEB_NATIVE_BUILT:-}" ] || scripts/build.sh -- velmora velmora_tools demo_archive >/dev/null
build=$(realpath "${VELMORA_BUILD_DIR:-build}")
[ -f "$build/demo-vm/data.vm" ] || { echo "web.sh: $build/demo-vm/data.vm is missing: build the desktop first" >&2; exit 1; }
cp "$build/demo-vm/data.vm" "$out/data.vm"
echo "web.sh: built $out ($(du -sh "$out" | cut -f1))" >&2

if [ "$serve" = 1 ]; then
  echo "web.sh: serving $out on http://localhost:8027/ (Ctrl+C ends)" >&2
  exec python3 -m http.server 8027 --bind 127.0.0.1 --directory "$out"
fi
