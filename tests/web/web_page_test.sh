#!/usr/bin/env bash
# Builds the browser page, has headless Chromium draw the frame of a music time on its canvas, and
# compares that frame with the desktop capture of the same music time. Exit 77 (skipped) when Debian's
# emscripten or chromium is not installed (scripts/setup-web.sh installs both).
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$source_dir/build}
seconds=${VELMORA_WEB_TEST_SECONDS:-3}
size=320x240
# The sin and cos of the browser's C library may differ from glibc's in their last bit, which can move
# an edge by a pixel: at most this share of the pixels may differ by more than 2 of 255 in a channel.
max_share=0.005

chromium=$(command -v chromium || command -v chromium-browser || true)
if ! command -v emcc >/dev/null || [ -z "$chromium" ]; then
  echo "skipped: the browser test needs Debian's emscripten and chromium (scripts/setup-web.sh)"
  exit 77
fi
command -v compare >/dev/null || { echo "the browser test needs ImageMagick's compare"; exit 1; }

work=$(mktemp -d)
pids=()
# Chromium runs in a process group of its own, so its helpers end with it.
cleanup() {
  for p in "${pids[@]}"; do kill -- "-$p" 2>/dev/null || kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work" 2>/dev/null || { sleep 1; rm -rf "$work" || true; }
}
trap cleanup EXIT

VELMORA_BUILD_DIR=$build VELMORA_WEB_NATIVE_BUILT=1 "$source_dir/scripts/web.sh" --out "$work/site" >"$work/web.log" 2>&1 ||
  { tail -20 "$work/web.log"; echo "web.sh failed"; exit 1; }

# The page's show is the desktop's archive, nothing more.
cmp -s "$build/demo-vm/data.vm" "$work/site/data.vm" ||
  { echo "the page's data.vm is not $build/demo-vm/data.vm"; exit 1; }

# The page names the version `velmora --version` prints.
version=$("$build/velmora" --version | sed -n 's/^velmora //p')
grep -q "<small id=\"version\">$version</small>" "$work/site/index.html" ||
  { echo "the page does not show velmora's version '$version'"; exit 1; }

steps=$(python3 -c "print(round($seconds * 50))")
(cd "$build/demo" && "$build/velmora" --capture "$work/desktop" --size $size --seconds "$seconds" >/dev/null 2>&1)
reference=$(printf '%s/desktop/frame_%06d.png' "$work" "$steps")
[ -f "$reference" ] || { echo "the desktop capture wrote no $reference"; exit 1; }
# A frame of one colour would match a canvas that was never drawn.
colours=$(identify -format %k "$reference")
[ "$colours" -gt 16 ] || { echo "the desktop frame at $seconds s has only $colours colours: choose another time"; exit 1; }

python3 "$source_dir/tests/web/page_server.py" "$work/site" "$work/port" "$work/result.json" 600 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port")
setsid "$chromium" --headless=new --no-sandbox --disable-gpu --autoplay-policy=no-user-gesture-required \
  --user-data-dir="$work/profile" "http://127.0.0.1:$port/index.html?t=$seconds&size=$size&report=1" \
  >"$work/chromium.log" 2>&1 &
pids+=($!)
for _ in $(seq 1200); do [ -s "$work/result.json" ] && break; sleep 0.25; done
[ -s "$work/result.json" ] || { tail -20 "$work/chromium.log"; echo "the page reported no frame within 300 s"; exit 1; }

python3 - "$work/result.json" "$work/web.png" <<'PY'
import base64, json, sys
r = json.load(open(sys.argv[1]))
if r["exit"] != 0:
    sys.exit("the page's show ended with status %s" % r["exit"])
open(sys.argv[2], "wb").write(base64.b64decode(r["png"].split(",", 1)[1]))
print("first frame after %s ms" % r["firstFrameMs"])
PY
different=$(compare -metric AE -fuzz 1% "$reference" "$work/web.png" null: 2>&1 || true)
total=$(python3 -c "w,h=map(int,'$size'.split('x')); print(w*h)")
echo "music time ${seconds} s (step $steps), $size: $different of $total pixels differ by more than 1%"
python3 -c "import sys; sys.exit(0 if float('$different') <= $max_share * $total else 1)" ||
  { echo "the browser's frame differs from the desktop capture"; exit 1; }
