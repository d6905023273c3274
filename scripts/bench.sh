#!/usr/bin/env bash
# Builds the field benchmark in Release and prints, from the median CPU
# times of several repetitions, how many times faster the shipped field pass
# is than the exact one on each instruction set, and the same for whole
# frames, with how many pixels per frame took the exact fallback. Then the
# drawing and text benchmarks: each fill and blit's speed as a ratio to
# memset or memcpy of the same bytes in the same run, each row blend's and
# pixman's, cairo's and SDL2's beside ours, and a screen of text's against
# 20 full-picture fills, the memset of its glyphs' boxes and SDL2_ttf's and
# cairo's text, beside the ratio each should reach; they
# are also drawn as a chart, docs/draw-speed.svg. Last, the frame pacing of
# an empty 60 Hz loop.
# Usage: [LUMORB_PEERS_PREFIX=DIR] scripts/bench.sh [repetitions]   (default 9)
set -euo pipefail
cd "$(dirname "$0")/.."
reps=${1:-9}

scripts/setup.sh test
# Blend2D, which no distribution packages, joins the peers where
# LUMORB_PEERS_PREFIX names the prefix it was installed to.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release ${LUMORB_PEERS_PREFIX:+-DCMAKE_PREFIX_PATH="$LUMORB_PEERS_PREFIX"} >/dev/null
cmake --build build --parallel 2 --target lumorb_field_bench lumorb_draw_bench lumorb_text_bench lumorb_pacing_bench \
  lumorb_transform_bench lumorb_smooth_bench lumorb_shape_bench >/dev/null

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

# The drawing benchmark first compares the peers' pixels with ours; those
# lines are shown, the console's table is not.
echo
build/bench/draw_bench --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
  --benchmark_enable_random_interleaving=true \
  --benchmark_format=json --benchmark_out="$json" --benchmark_out_format=json | { grep -E '^(pixman|cairo|SDL2) ' || true; }
text_json=$(mktemp)
trap 'rm -f "$json" "$text_json"' EXIT
build/bench/text_bench --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
  --benchmark_format=json --benchmark_out="$text_json" --benchmark_out_format=json >/dev/null
# Turned and scaled sprites against memcpy of the bytes they write and the
# gather floor, and beside Blend2D, AGG, cairo, pixman and SDL2_gfx; the
# anti-aliased shapes against memset of the runs they write (the disc also
# against the aliased one) and beside Blend2D, AGG, cairo and pixman (each
# peer's pixel check on stderr).
sprite_json=$(mktemp)
smooth_json=$(mktemp)
trap 'rm -f "$json" "$text_json" "$sprite_json" "$smooth_json"' EXIT
for bench in transform smooth; do
  out=$sprite_json
  [[ $bench == smooth ]] && out=$smooth_json
  build/bench/${bench}_bench --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
    --benchmark_enable_random_interleaving=true \
    --benchmark_format=json --benchmark_out="$out" --benchmark_out_format=json >/dev/null
done

# Filled shapes against memset of the runs they write and the blend of as
# many pixels, beside pixman, cairo and SDL2_gfx (their pixel counts on
# stderr, kept in the shape table's notes).
shape_json=$(mktemp)
trap 'rm -f "$json" "$text_json" "$sprite_json" "$smooth_json" "$shape_json"' EXIT
build/bench/shape_bench --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
  --benchmark_enable_random_interleaving=true \
  --benchmark_format=json --benchmark_out="$shape_json" --benchmark_out_format=json >/dev/null 2>&1

echo
python3 - "$json" "$text_json" docs/draw-speed.svg "$sprite_json" "$smooth_json" "$shape_json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
median = {r["run_name"]: r["cpu_time"] for r in runs if r.get("aggregate_name") == "median"}
# Each drawing benchmark's reference (the same bytes by memset or memcpy)
# and the ratio it should reach; 0 for those only measured.
cases = {"fill/replace": ("ref/memset", 0.5), "fill/alpha": ("ref/memset", 0),
         "blit/replace": ("ref/memcpy", 0.5), "blit/mask": ("ref/memcpy", 0),
         "blit/alpha": ("ref/memcpy", 0.25),
         "fill/alpha_256x256": ("ref/memset_256x256", 0.4), "fill/alpha_640x480": ("ref/memset_640x480", 0),
         "fill/alpha_7x480": ("ref/memset_7x480", 0),
         "blit/alpha_32x32": ("ref/memcpy_32x32", 0), "blit/alpha_256x256": ("ref/memcpy_256x256", 0.4)}
print(f"{'benchmark':<20}{'cpu us':>10}{'reference':>20}{'x reference':>13}{'goal':>7}")
for name in ("ref/memset", "ref/memcpy"):
    print(f"{name:<20}{median[name]:>10.1f}")
bars = []  # (label, speed as a multiple of the reference's, goal)
for name, (ref, goal) in cases.items():
    ratio = median[ref] / median[name]
    print(f"{name:<20}{median[name]:>10.1f}{ref:>20}{ratio:>13.2f}{goal if goal else '':>7}")
    bars.append((f"{name} vs {ref[4:]}", ratio, goal))

# The row blends one by one on the 256 x 256 rows, and the peers' fills
# and blits over ours (more than 1: ours is faster). Peers not built are
# left out.
for name in sorted(n for n in median if n.startswith("kernel/")):
    ref = "ref/memset_256x256" if "/fill_" in name else "ref/memcpy_256x256"
    print(f"{name:<32}{median[name]:>10.1f}{ref:>22}{median[ref] / median[name]:>8.2f}")
for peer, ours in (("peer/pixman_fill_alpha_256x256", "fill/alpha_256x256"),
                   ("peer/cairo_fill_alpha_256x256", "fill/alpha_256x256"),
                   ("peer/sdl2_fill_replace_256x256", "fill/replace_256x256"),
                   ("peer/pixman_blit_alpha_32x32", "blit/alpha_32x32"),
                   ("peer/cairo_blit_alpha_32x32", "blit/alpha_32x32"),
                   ("peer/sdl2_blit_alpha_32x32", "blit/alpha_32x32"),
                   ("peer/pixman_blit_alpha_256x256", "blit/alpha_256x256"),
                   ("peer/cairo_blit_alpha_256x256", "blit/alpha_256x256"),
                   ("peer/sdl2_blit_alpha_256x256", "blit/alpha_256x256")):
    if peer not in median: continue
    ratio = median[peer] / median[ours]
    print(f"{peer:<32}{median[peer]:>10.1f}{ours:>22}{ratio:>8.2f}")
    bars.append((f"{peer[5:]} / ours", ratio, 1.0))

# Text: the time of 20 full-picture fills over that of a 2,000-character
# screen, so that here too more is faster and 1 is the goal.
text = {r["run_name"]: r for r in json.load(open(sys.argv[2]))["benchmarks"]
        if r.get("aggregate_name") == "median" and "text_per_fills20" in r}
# Also against the floor, the memset of each glyph's ink box row by row
# (goal: at most 2 x for the built-in font, 3 x for TrueType), and the
# peers' times over ours on the same lines (more than 1: ours is faster).
print()
print(f"{'2,000 characters':<32}{'text us':>10}{'20 fills us':>13}{'text / fills':>14}{'goal':>7}"
      f"{'floor us':>10}{'text / floor':>14}{'goal':>7}")
labels = {"BM_BuiltInText/mode:0": ("built-in font", 2), "BM_BuiltInText/mode:2": ("built-in font, alpha", 2),
          "BM_TrueTypeText": ("DejaVu Sans Mono 12 px", 3), "BM_GlyphBlends/sse2": ("its glyph blends, SSE2", 3),
          "BM_GlyphBlends/avx2": ("its glyph blends, AVX2", 3)}
for name, (label, goal) in labels.items():
    if name not in text: continue
    r = text[name]
    print(f"{label:<32}{r['text_us']:>10.0f}{r['fills20_us']:>13.0f}{r['text_per_fills20']:>14.2f}{'< 1':>7}"
          f"{r['floor_us']:>10.0f}{r['text_per_floor']:>14.2f}{f'<= {goal}':>7}")
    if not name.startswith("BM_GlyphBlends"):
        bars.append((f"text: {label} vs 20 fills", 1 / r["text_per_fills20"], 1.0))
    bars.append((f"text: {label} vs memset of boxes", 1 / r["text_per_floor"], 1 / goal))
for name, key, label in (("BM_TrueTypeText", "sdl_ttf", "SDL2_ttf rendered + blit / ours"),
                         ("BM_TrueTypeText", "sdl_ttf_cached", "SDL2_ttf blit, cached / ours"),
                         ("BM_TrueTypeText", "cairo", "cairo_show_text / ours"),
                         ("BM_BuiltInText/mode:2", "sdl2_gfx", "SDL2_gfx stringRGBA / built-in")):
    r = text[name]
    if f"{key}_us" not in r: continue
    print(f"{label:<32}{r[f'{key}_us']:>10.0f}{'':>34}{r[f'{key}_per_text']:>24.2f}{'>= 1':>7}")
    bars.append((f"text: {label}", r[f"{key}_per_text"], 1.0))

# Sprites and smooth shapes: each as a multiple of its reference's speed
# (more is faster), and the peers' times over ours (more than 1: ours is
# faster). A peer not built (its development files missing) is left out.
sprite = {r["run_name"]: r["cpu_time"] for f in sys.argv[4:6] for r in json.load(open(f))["benchmarks"]
          if r.get("aggregate_name") == "median"}
print()
print(f"{'sprites, smooth shapes':<32}{'cpu us':>10}{'reference':>28}{'x reference':>13}{'goal':>7}")
for name, ref, goal, label in (
        ("transform/turned_bilinear", "ref/memcpy_turned_bilinear", 0.25, "256² turned, bilinear vs memcpy"),
        ("transform/turned_nearest", "ref/memcpy_turned_nearest", 0.5, "256² turned, nearest vs memcpy"),
        ("transform/turned_nearest", "ref/gather_turned_nearest", 1 / 1.1, "256² turned, nearest vs gather"),
        ("transform/tripled_nearest", "ref/memcpy_tripled", 1.0, "pixel art 3x vs memcpy"),
        ("smooth/disc100", "ref/aliased_disc100", 1 / 3, "smooth disc r=100 vs aliased"),
        ("peer/sdl2_gfx_rotozoom", "transform/turned_bilinear", 1.0, "SDL2_gfx rotozoom / ours")):
    if name not in sprite: continue
    ratio = sprite[ref] / sprite[name] if not name.startswith("peer/") else sprite[name] / sprite[ref]
    print(f"{label:<32}{sprite[name]:>10.1f}{ref:>28}{ratio:>13.2f}{goal:>7.2f}")
    bars.append((label, ratio, goal))

# The sprites beside the peers (their pixel checks are on stderr above):
# our time, and each peer's time over ours (more than 1: ours is faster;
# Blend2D only where its prefix was given). In the chart, the quickest
# peer's time over ours.
sprite_peers = ("blend2d", "agg", "cairo", "pixman")
print()
print(f"{'sprites beside the peers':<32}{'cpu us':>10}" + "".join(f"{p + ' / ours':>16}" for p in sprite_peers))
for name, label in (("turned_bilinear", "256² turned 0.6, x1.25, bilinear"),
                    ("soft30_bilinear", "256² soft edge, 30°, bilinear"),
                    ("ramp30_bilinear", "256² wide ramp, 30°, bilinear"),
                    ("soft30_nearest", "256² soft edge, 30°, nearest")):
    ours = sprite["transform/turned_bilinear" if name == "turned_bilinear" else f"sprite/{name}"]
    row = f"{label:<32}{ours:>10.1f}"
    for p in sprite_peers:
        t = sprite.get(f"peer/{p}_{name}")
        row += f"{'-' if t is None else f'{t / ours:.2f}':>16}"
    print(row)
    times = [(sprite[f"peer/{p}_{name}"], p) for p in sprite_peers if f"peer/{p}_{name}" in sprite]
    if times:
        t, p = min(times)
        cut = f" ({t / ours:.1f}, cut)" if t / ours > 3 else ""
        bars.append((f"{label}: {p} / ours{cut}", min(t / ours, 3.0), 1.0))

# The smooth shapes beside the peers, one shape a call: our time, its
# multiple of the floor (memset of the runs it writes), and our time over
# each peer's (less than 1: ours is faster; "-" where the peer is not built
# or has no such shape), beside the goals: at most the given multiple of
# Blend2D's time, and faster than the others named. In the chart as
# speeds: Blend2D's time over ours, and the quickest of the others' over
# ours, each bar cut at 3.
smooth_peers = ("blend2d", "agg", "cairo", "pixman")
print()
print(f"{'smooth shapes beside the peers':<32}{'cpu us':>9}{'x floor':>9}"
      + "".join(f"{'ours / ' + p:>16}" for p in smooth_peers) + "  goal")
for name, label, goal, faster in (
        ("disc16", "disc r=16", 1.0, ()), ("disc16_alpha", "disc r=16, alpha 128", 1.0, ()),
        ("disc100", "disc r=100", 1.0, ()), ("disc100_alpha", "disc r=100, alpha 128", 1.0, ()),
        ("triangle1000", "triangle 1,000", 1.5, ("agg", "cairo", "pixman")),
        ("triangle1000_alpha", "triangle 1,000, alpha 128", 0, ()),
        ("triangle20000", "triangle 20,000", 1.5, ("agg", "cairo", "pixman")),
        ("triangle20000_alpha", "triangle 20,000, alpha 128", 0, ()),
        ("star100", "star R=100", 1.5, ("agg", "cairo", "pixman")),
        ("star100_alpha", "star R=100, alpha 128", 0, ()),
        ("convex16", "6-gon R=16", 1.5, ("agg", "cairo", "pixman")),
        ("convex16_alpha", "6-gon R=16, alpha 128", 0, ()),
        ("convex100", "12-gon R=100", 1.5, ("agg", "cairo", "pixman")),
        ("convex100_alpha", "12-gon R=100, alpha 128", 0, ()),
        ("polyline_w1", "polyline 50 x 1 px, round", 2.0, ("agg", "cairo")),
        ("polyline_w1_alpha", "polyline 50 x 1 px, alpha 128", 0, ()),
        ("polyline_w4", "polyline 50 x 4 px, round", 2.0, ("agg", "cairo")),
        ("polyline_w4_alpha", "polyline 50 x 4 px, alpha 128", 0, ())):
    ours = sprite[f"smooth/{name}"]
    floor = sprite[f"ref/memset_{name.removesuffix('_alpha')}"]
    row = f"{label:<32}{ours:>9.1f}{ours / floor:>9.1f}"
    for p in smooth_peers:
        t = sprite.get(f"peer/{p}_{name}")
        row += f"{'-' if t is None else f'{ours / t:.2f}':>16}"
    print(row + (f"  <= {goal} x Blend2D" if goal else "") + (f", faster than {', '.join(faster)}" if faster else ""))
    if not goal: continue
    if "peer/blend2d_" + name in sprite:
        t = sprite["peer/blend2d_" + name]
        cut = f" ({t / ours:.1f}, cut)" if t / ours > 3 else ""
        bars.append((f"smooth {label}: Blend2D / ours{cut}", min(t / ours, 3.0), 1 / goal))
    times = [(sprite[f"peer/{p}_{name}"], p) for p in smooth_peers[1:] if f"peer/{p}_{name}" in sprite]
    if times:
        t, p = min(times)
        cut = f" ({t / ours:.1f}, cut)" if t / ours > 3 else ""
        bars.append((f"smooth {label}: {p} / ours{cut}", min(t / ours, 3.0), 1.0 if faster else 0))

# Filled shapes, 32 at a time: cost over the floor (memset of the same
# runs; the goal at most), alpha 128 over the opaque shape plus the blend of
# as many pixels (goal 1.5 at most), and each peer's time over ours (more
# than 1: ours is faster; "-" where the peer has no such shape). In the
# chart as speeds: floor / ours, and the quickest peer's time / ours.
shape = {r["run_name"]: r["cpu_time"] for r in json.load(open(sys.argv[6]))["benchmarks"]
         if r.get("aggregate_name") == "median"}
peers = ("pixman", "cairo", "sdl2_gfx")
print()
print(f"{'shapes (32 per round)':<22}{'cpu us':>9}{'floor us':>10}{'x floor':>9}{'goal':>6}{'alpha x':>9}"
      + "".join(f"{p + ' / ours':>17}" for p in peers))
for name, label, goal in (("disc4", "disc r=4", 0), ("disc16", "disc r=16", 2.5), ("disc100", "disc r=100", 1.5),
                          ("triangle50", "triangle 50", 0), ("triangle1000", "triangle 1,000", 2.5),
                          ("triangle20000", "triangle 20,000", 1.5), ("star16", "star R=16", 0),
                          ("star100", "star R=100", 3)):
    ours, floor = shape[f"shape/{name}"], shape[f"ref/memset_{name}"]
    ours_alpha = shape[f"shape/{name}_alpha"]
    alpha = ours_alpha / (ours + shape[f"ref/blend_{name}"])
    row = f"{label:<22}{ours:>9.1f}{floor:>10.1f}{ours / floor:>9.2f}{goal if goal else '':>6}{alpha:>9.2f}"
    for p in peers:
        t, ta = shape.get(f"peer/{p}_{name}"), shape.get(f"peer/{p}_{name}_alpha")
        cell = "-" if t is None else f"{t / ours:.2f}, {ta / ours_alpha:.2f} a"
        row += f"{cell:>17}"
    print(row)
    bars.append((f"{label} vs memset of its runs", floor / ours, 1 / goal if goal else 0))
    # The quickest peer's time over ours, the bar cut at 3 (the label says
    # by how much more) so that the chart keeps its scale.
    times = [(shape[f"peer/{p}_{name}"], p) for p in peers if f"peer/{p}_{name}" in shape]
    if times:
        t, p = min(times)
        cut = f" ({t / ours:.1f}, cut)" if t / ours > 3 else ""
        bars.append((f"{label}: {p} / ours{cut}", min(t / ours, 3.0), 1.0))

# The chart: one bar a benchmark, its goal as a red tick; bars beyond 3x
# are cut there (their figure stands beside them), so the rest stay legible.
scale, left, row, cut = 120, 330, 26, 3.0
width = left + int(cut * scale) + 90
height = 40 + row * len(bars) + 30
out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" font-family="sans-serif" font-size="12">',
       f'<rect width="{width}" height="{height}" fill="white"/>',
       f'<text x="10" y="20" font-size="14">Speed as a multiple of the reference (memset, memcpy, 20 fills, a peer); red: the goal</text>']
for i, (label, value, goal) in enumerate(bars):
    y = 36 + i * row
    shown = min(value, cut)
    out.append(f'<text x="{left - 8}" y="{y + 15}" text-anchor="end">{label}</text>')
    out.append(f'<rect x="{left}" y="{y + 3}" width="{shown * scale:.1f}" height="{row - 8}" fill="#4a7ab5"/>')
    out.append(f'<text x="{left + shown * scale + 4:.1f}" y="{y + 15}">{value:.2f}{" (cut)" if value > cut else ""}</text>')
    if goal:
        out.append(f'<rect x="{left + goal * scale - 1:.1f}" y="{y}" width="2" height="{row - 2}" fill="#c0392b"/>')
for tick in range(0, int(cut) + 1):
    x = left + tick * scale
    out.append(f'<line x1="{x}" y1="32" x2="{x}" y2="{height - 24}" stroke="#ccc"/>')
    out.append(f'<text x="{x}" y="{height - 10}" text-anchor="middle">{tick}x</text>')
out.append('</svg>')
open(sys.argv[3], "w").write("\n".join(out) + "\n")
PY

echo
SDL_VIDEODRIVER=dummy SDL_RENDER_DRIVER=software build/bench/pacing_bench 600 60
