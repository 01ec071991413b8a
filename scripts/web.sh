#!/usr/bin/env bash
# Builds the show for web browsers with Debian's emscripten into a static folder
# (index.html, velmora.js, velmora.wasm, data.vm) that any web server can serve.
#   scripts/web.sh [--out DIR]   build into DIR (default build-web/site)
#   scripts/web.sh --serve       build, then serve the folder on http://localhost:8027/
# libjpeg (and zlib, libpng for the engine's PNG writer) are built for
# WebAssembly from Debian's source packages (scripts/setup-web.sh enables them).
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
mkdir -p "$deps" "$work/obj" "$out"
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))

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

# --- The engine: every source but the desktop's platform folders ----------------------------
version=$(sed -n 's/^project(velmora VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
flags=(-std=c++20 -O2 -msimd128 -msse2 -fno-fast-math -ffp-contract=off -Isrc
       -I"$jpeg_src" -I"$deps/jpeg" -I"$png_src" -I"$deps/png" -I"$zlib_src"
       -DVELMORA_VERSION="\"${version:-0}\"")
find src -name '*.cpp' -not -path 'src/platform/sdl/*' -not -path 'src/platform/posix/*' | sort >"$work/sources.txt"
printf '%s\0' "${flags[@]}" >"$work/flags.txt"
compile() {  # source: rebuilt when it or a header changed since its object
  local obj="$work/obj/$(echo "$1" | tr / _).o"
  if [ ! -f "$obj" ] || [ -n "$(find "$1" src -name '*.h' -newer "$obj" -print -quit)" ] || [ "$1" -nt "$obj" ]; then
    local f=(); mapfile -d '' f <"$work/flags.txt"
    emcc "${f[@]}" -c "$1" -o "$obj" || { echo "web.sh: $1 does not compile" >&2; return 1; }
  fi
}
export -f compile; export work
xargs -P "$jobs" -I{} bash -c 'compile {}' <"$work/sources.txt"
objects=()
while read -r s; do objects+=("$work/obj/$(echo "$s" | tr / _).o"); done <"$work/sources.txt"

emcc -O2 "${objects[@]}" "$deps/jpeg/libjpeg.a" "$deps/png/libpng.a" "$deps/z/libz.a" \
  -sASYNCIFY -sASYNCIFY_IMPORTS='["WebYield"]' -sASYNCIFY_STACK_SIZE=65536 \
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=2097152 \
  -sINVOKE_RUN=0 -sEXIT_RUNTIME=1 -sEXPORTED_FUNCTIONS='["_main","_malloc"]' \
  -sEXPORTED_RUNTIME_METHODS='["FS","ccall","allocateUTF8"]' \
  -o "$out/velmora.js"
cp web/index.html "$out/index.html"

# --- The bundled show as one archive --------------------------------------------------------
# The tests call this with the native build done (VELMORA_WEB_NATIVE_BUILT=1).
[ -n "${VELMORA_WEB_NATIVE_BUILT:-}" ] || scripts/build.sh >/dev/null
build=$(realpath "${VELMORA_BUILD_DIR:-build}")
site=$(realpath "$out")
rm -f "$site/data.vm"
(cd "$build/demo" && "$build/tools/vmpack/vmpack" create "$site/data.vm" . >/dev/null)
echo "web.sh: built $out ($(du -sh "$out" | cut -f1))" >&2

if [ "$serve" = 1 ]; then
  echo "web.sh: serving $out on http://localhost:8027/ (Ctrl+C ends)" >&2
  exec python3 -m http.server 8027 --bind 127.0.0.1 --directory "$out"
fi
