#!/usr/bin/env bash
# The field pass's time per frame in the browser (headless Chromium,
# WebAssembly SIMD128 and the scalar fallback) against the native build on
# each instruction set of this machine: the same program, bench/field_time,
# with the same balls, by the wall clock, the median of ROUNDS rounds of
# four passes each after a second's warm-up, native first, then the browser,
# then native again (the faster native median counts, as a shared machine
# only slows things down). Before it, the translucent fill's and blit's
# cost over memset and memcpy, natively and in the browser (bench/blend_time),
# and the anti-aliased shapes' cost over memset of the pixels each writes,
# side by side (bench/smooth_time, smooth_bench's shapes). It fails if a
# shape's picture differs between the two builds: the drawing is exact
# integer arithmetic.
#
# With --check, fails unless the browser's SIMD128 pass takes at most twice
# native SSE4's time (on a processor without SSE4, the best native set's):
# the same vector width, so what is left is the browser's own cost. The
# machine's other work can only slow either side, so the first of three
# tries within the bound passes.
#
# Usage: scripts/bench-web.sh [--check] [ROUNDS [WEB-BUILD-DIR NATIVE-BUILD-DIR]]
#   (defaults: 15 rounds, build-web and build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
check=false
if [[ ${1:-} == --check ]]; then
  check=true
  shift
fi
rounds=${1:-15}
web=$(realpath -m "${2:-$root/build-web}")
native=$(realpath -m "${3:-$root/build}")

"$root/scripts/build-web.sh" "$web" >/dev/null
if [[ ! -f $native/CMakeCache.txt ]]; then
  cmake -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$native" --parallel 2 --target lumorb_field_time lumorb_blend_time lumorb_smooth_time >/dev/null

# Prints the table; fails when checking and the ratio is over 2.
compare() {
  python3 - "$check" "$@" <<'PY'
import sys
def parse(text):
    return {l.split()[0][5:]: float(l.split()[1]) for l in text.splitlines() if l.startswith("pass/")}
check = sys.argv[1] == "true"
n1, n2, web = map(parse, sys.argv[2:])
native = {k: min(n1[k], n2[k]) for k in n1}
best = min(native, key=native.get)
ref = "SSE4" if "SSE4" in native else best
print(f"{'where':<9}{'set':<8}{'ms/frame':>10}{'x native ' + best:>18}{'x native ' + ref:>15}")
rows = [("native", k, v) for k, v in native.items()] + [("browser", k, v) for k, v in web.items()]
for where, k, v in rows:
    print(f"{where:<9}{k:<8}{v:>10.3f}{v / native[best]:>18.2f}{v / native[ref]:>15.2f}")
ratio = web["WASM"] / native[ref]
if check:
    print(f"browser SIMD128 / native {ref}: {ratio:.2f} (at most 2)")
sys.exit(1 if check and ratio > 2 else 0)
PY
}

# The Alpha fill's and blit's cost over memset and memcpy of the same rows,
# natively on each kernel and in the browser on the portable one: shown,
# not checked (the browser's floor is its own memset and memcpy).
blend_native=$("$native/bench/blend_time" "$rounds")
blend_browser=$(node "$root/tests/web/run.mjs" "$web/build/site" "$web/node/node_modules" \
  --print "blend_time.html?ROUNDS=$rounds")
python3 - "$blend_native" "$blend_browser" <<'PY'
import sys
print(f"{'where':<9}{'case':<16}{'us':>9}{'x floor':>9}")
for where, text in (("native", sys.argv[1]), ("browser", sys.argv[2])):
    for line in text.splitlines():
        f = line.split()
        if len(f) == 3 and "/" in f[0]:
            print(f"{where:<9}{f[0]:<16}{float(f[1]):>9.2f}{float(f[2]):>9.2f}")
PY
echo

# The anti-aliased shapes, opaque and with alpha 128, natively and in the
# browser beside each other, each over its own build's memset of the pixels
# the shape writes; then the pictures' checksums, which must agree.
smooth_native=$("$native/bench/smooth_time" "$rounds")
smooth_browser=$(node "$root/tests/web/run.mjs" "$web/build/site" "$web/node/node_modules" \
  --print "smooth_time.html?ROUNDS=$rounds")
python3 - "$smooth_native" "$smooth_browser" <<'PY'
import sys
def parse(text):
    times, pictures = {}, {}
    for line in text.splitlines():
        f = line.split()
        if len(f) == 3 and "/" in f[0]:
            times[f[0]] = (float(f[1]), float(f[2]))
        elif len(f) == 2 and f[0].startswith("picture/"):
            pictures[f[0][8:]] = f[1]
    return times, pictures
(native, native_pictures), (browser, browser_pictures) = map(parse, sys.argv[1:])
if not native or native.keys() != browser.keys():
    sys.exit(f"smooth_time did not time {' '.join(sorted(native.keys() ^ browser.keys())) or 'anything'} in both builds")
print(f"{'case':<28}{'native us':>10}{'x floor':>9}{'browser us':>12}{'x floor':>9}{'x native':>10}")
for name, (us, floor) in native.items():
    web_us, web_floor = browser[name]
    print(f"{name:<28}{us:>10.3f}{floor:>9.2f}{web_us:>12.3f}{web_floor:>9.2f}{web_us / us:>10.2f}")
differ = sorted(k for k in native_pictures.keys() | browser_pictures.keys()
                if native_pictures.get(k) != browser_pictures.get(k))
if not native_pictures or differ:
    for k in differ:
        print(f"picture/{k}: native {native_pictures.get(k, 'none')}, browser {browser_pictures.get(k, 'none')}")
    sys.exit("the shapes' pictures differ between the native and the browser build")
print(f"the {len(native_pictures)} pictures are the same natively and in the browser")
PY
echo

tries=$($check && echo 3 || echo 1)
for ((try = 1; try <= tries; ++try)); do
  native1=$("$native/bench/field_time" "$rounds")
  browser=$(node "$root/tests/web/run.mjs" "$web/build/site" "$web/node/node_modules" \
    --print "field_time.html?ROUNDS=$rounds")
  native2=$("$native/bench/field_time" "$rounds")
  if compare "$native1" "$native2" "$browser"; then
    exit 0
  fi
  ((try < tries)) && echo "over twice native; measuring again ($try of $tries)"
done
$check && echo "over twice native in all $tries tries"
exit 1
