#!/usr/bin/env bash
# Builds the field benchmark in Release and prints, from the median CPU
# times of several repetitions, how many times faster the shipped field pass
# is than the exact one on each instruction set, and the same for whole
# frames, with how many pixels per frame took the exact fallback. Then the
# drawing benchmark: each fill and blit's speed as a ratio to memset or
# memcpy of the same bytes in the same run, beside the ratio it should reach.
# Usage: scripts/bench.sh [repetitions]   (default 9)
set -euo pipefail
cd "$(dirname "$0")/.."
reps=${1:-9}

scripts/setup.sh test
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --parallel 2 --target lumorb_field_bench lumorb_draw_bench lumorb_pacing_bench >/dev/null

json=$(mktemp)
trap 'rm -f "$json"' EXIT
# Repetitions interleaved at random and CPU time rather than wall time, so
# that other work on a shared machine skews every benchmark alike.
build/bench/field_bench --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
  --benchmark_enable_random_interleaving=true \
  --benchmark_format=json --benchmark_out="$json" --benchmark_out_format=json >/dev/null

python3 - "$json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
median = {r["run_name"]: r for r in runs if r.get("aggregate_name") == "median"}
def ms(name): return median[name]["cpu_time"]
print(f"{'benchmark':<16}{'cpu ms':>11}{'x exact':>10}{'exact px/frame':>16}")
order = sorted(median, key=lambda n: (not n.startswith("pass/"), -ms(n)))
for name in order:
    r = median[name]
    base = "pass/exact" if name.startswith("pass/") else "frame/exact"
    px = r.get("exact_px_per_frame")
    print(f"{name:<16}{ms(name):>11.3f}{ms(base) / ms(name):>10.1f}"
          f"{'' if px is None else f'{px:.0f}':>16}")
PY

build/bench/draw_bench --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
  --benchmark_enable_random_interleaving=true \
  --benchmark_format=json --benchmark_out="$json" --benchmark_out_format=json >/dev/null

echo
python3 - "$json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
median = {r["run_name"]: r["cpu_time"] for r in runs if r.get("aggregate_name") == "median"}
# Each drawing benchmark's reference (the same bytes by memset or memcpy)
# and the ratio it should reach; 0 for those only measured.
cases = {"fill/replace": ("ref/memset", 0.5), "fill/alpha": ("ref/memset", 0),
         "blit/replace": ("ref/memcpy", 0.5), "blit/mask": ("ref/memcpy", 0),
         "blit/alpha": ("ref/memcpy", 0.25)}
print(f"{'benchmark':<16}{'cpu us':>10}{'reference':>12}{'x reference':>13}{'goal':>7}")
for name in ("ref/memset", "ref/memcpy"):
    print(f"{name:<16}{median[name]:>10.1f}")
for name, (ref, goal) in cases.items():
    ratio = median[ref] / median[name]
    print(f"{name:<16}{median[name]:>10.1f}{ref:>12}{ratio:>13.2f}{goal if goal else '':>7}")
PY

echo
SDL_VIDEODRIVER=dummy SDL_RENDER_DRIVER=software build/bench/pacing_bench 600 60
