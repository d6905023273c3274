#!/usr/bin/env bash
# Builds the field benchmark in Release and prints, from the medians of
# several repetitions, how many times faster the shipped field pass is than
# the exact one on each instruction set, and the same for whole frames.
# Usage: scripts/bench.sh [repetitions]   (default 9)
set -euo pipefail
cd "$(dirname "$0")/.."
reps=${1:-9}

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --parallel 2 --target field_bench >/dev/null

json=$(mktemp)
trap 'rm -f "$json"' EXIT
build/bench/field_bench --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
  --benchmark_format=json --benchmark_out="$json" --benchmark_out_format=json >/dev/null

python3 - "$json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
median = {r["run_name"]: r for r in runs if r.get("aggregate_name") == "median"}
def ms(name): return median[name]["real_time"]
print(f"{'benchmark':<16}{'median ms':>11}{'x exact':>10}{'exact px/frame':>16}")
for name, r in median.items():
    base = "pass/exact" if name.startswith("pass/") else "frame/exact"
    px = r.get("exact_px_per_frame")
    print(f"{name:<16}{ms(name):>11.3f}{ms(base) / ms(name):>10.1f}"
          f"{'' if px is None else f'{px:.0f}':>16}")
PY
