#!/usr/bin/env bash
# The field pass's time per frame in the browser (headless Chromium,
# WebAssembly SIMD128 and the scalar fallback) against the native build on
# each instruction set of this machine: the same program, bench/field_time,
# with the same balls, by the wall clock, the median of ROUNDS rounds of
# four passes each, native first, then the browser, then native again (the
# faster native median counts, as a shared machine only slows things down).
# Usage: scripts/bench-web.sh [ROUNDS]   (default 15)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-15}

"$root/scripts/build-web.sh" "$root/build-web" >/dev/null
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" --parallel 2 --target lumorb_field_time >/dev/null

native1=$("$root/build/bench/field_time" "$rounds")
web=$(node "$root/tests/web/run.mjs" "$root/build-web/build/site" "$root/build-web/node/node_modules" \
  --print "field_time.html?ROUNDS=$rounds")
native2=$("$root/build/bench/field_time" "$rounds")

python3 - "$native1" "$native2" "$web" <<'PY'
import sys
def parse(text):
    return {l.split()[0][5:]: float(l.split()[1]) for l in text.splitlines() if l.startswith("pass/")}
n1, n2, web = map(parse, sys.argv[1:])
native = {k: min(n1[k], n2[k]) for k in n1}
best = min(native, key=native.get)
print(f"{'where':<9}{'set':<8}{'ms/frame':>10}{'x native ' + best:>18}{'x native SSE4':>15}")
rows = [("native", k, v) for k, v in native.items()] + [("browser", k, v) for k, v in web.items()]
for where, k, v in rows:
    sse4 = f"{v / native['SSE4']:.2f}" if "SSE4" in native else "-"
    print(f"{where:<9}{k:<8}{v:>10.3f}{v / native[best]:>18.2f}{sse4:>15}")
PY
