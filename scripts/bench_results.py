#!/usr/bin/env python3
"""Writes bench/RESULTS.md from one run of the benchmarks.

    scripts/bench_results.py NATIVE_JSON [WINE_OUTPUT ...] > bench/RESULTS.md

NATIVE_JSON is Google Benchmark's JSON output of build/native/easelry_bench;
each WINE_OUTPUT is the text a Windows-side benchmark printed (its lines
"name: N ms" and "a / b: R (goal: ...)"). Every row sets the program's time
beside its peer's from the same run, their ratio and the goal.
"""
import json
import re
import sys


def load(path):
    with open(path) as f:
        data = json.load(f)
    runs = {}
    for b in data.get("benchmarks", []):
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") not in ("median", "BigO", "RMS"):
            continue
        name = b["name"].replace("_median", "")
        runs[name] = b
    return data.get("context", {}), runs


def ms(b):
    t = b["real_time"]
    unit = b.get("time_unit", "ns")
    return t * {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[unit]


# Measured causes, printed under the table for each kind of row that missed
# its goal in the run.
NOTES = [
    ("Start-up", """**Start-up.** Measured under Wine with timestamps from process creation: both programs reach their
entry point after about 150–165 ms (process and DLL start-up); the minimal program paints about 20 ms
later. The editor shows its frame first: the palette, preview and Paint Modifiers windows are made from
a message posted after the frame's first paint (the row "until the floating windows are shown too"
gives that time as well), the views are brought up to date once at start instead of three times, and
each button's tooltip is fed from the button's own subclass (not a second one). From its entry to the
painted frame it still spends about 250 ms: the frame with its menu 25 ms, the main toolbar 23 ms, the
22 owner-drawn tool, window, transform and format buttons 24 ms, the File menu and recent files 11 ms,
the first views 15 ms, ShowWindow 65–73 ms and the first paint 41 ms. The buttons are most of it: the
same start without them measured 1.74x the minimal window (300.7 vs 173.2 ms), so under Wine each
button window costs about 5 ms across its creation, its showing and its first paint (a plain window
class in their place measured the same). With each button a window of its own, as the program's design
has them, the goal is out of reach under Wine; drawing each strip of buttons in one window would be the
next step."""),
    ("canvas render", """**Canvas render.** The render writes the same 16 MB as the copy it is measured against, as one
run of 16-byte stores that bypass the cache, carried across the ends of rows (the grid's canvas is 2047
pixels wide, and rows of odd width otherwise left a partly written line at every row end); each image
row is read in one loop per bit count, coloured once, and at most two canvas rows are built from it,
four pixels at a time. Profiled, about 60 % of a 256 x 256 render is those stores; in quiet runs every
row meets the goal (256 x 256 with grid or texture at 1.28–1.46x the copy), and on this shared machine
a loaded run can put the 256 x 256 grid and texture rows above it."""),
    ("PNG decode", """**PNG decode.** On the flat picture both decoders spend most of their time in the same zlib
inflate and its Adler-32 check; the reader now inflates a block of rows at a time (it no longer holds
the whole inflated image, 48 MB for a 4000 x 3000 RGBA picture) and undoes Sub rows a pixel at a time,
and the two sit at a ratio of about 1.0, a run landing either side of it."""),
    ("NeuQuant", """**NeuQuant.** The goal holds only against libimagequant on one thread: `make bench` starts the run
with OMP_NUM_THREADS=1 (OpenMP reads it when its library loads); a run without it skips the peer."""),
    ("icon read + write", """**Icon read + write.** Most of both programs' time on the 256 x 256 file is zlib's deflate at the
same level over the same 256 KB of filtered rows; the rest of ours is choosing the row filters (one
pass over all five) and reading the image back into the workspace."""),
]


def duration(t):
    """A time in milliseconds, in microseconds when it is small."""
    return f"{t * 1000:.1f} µs" if t < 0.1 else f"{t:.2f} ms"


def row(rows, what, ours, peer, peer_name, goal, limit=None):
    ratio = ours / peer if peer else float("nan")
    met = "" if limit is None else ("yes" if ratio <= limit else "no")
    rows.append(f"| {what} | {duration(ours)} | {peer_name} {duration(peer)} | {ratio:.3g} | {goal} | {met} |")


def main():
    context, runs = load(sys.argv[1])
    rows = []

    def get(name):
        return runs.get(name)

    # The canvas: a full render beside a copy of a buffer of the same size.
    formats = {"256": "256 colours", "1024": "True Color", "2048": "Windows XP"}
    for side in (128, 256):
        copy = get(f"BM_CopyCanvasSizedBuffer/side:{side}")
        for key, b in sorted(runs.items()):
            m = re.match(rf"BM_RenderCanvas/side:{side}/format:(\d+)/grid:(\d)/texture:(\d)$", key)
            if not m or not copy:
                continue
            view = "texture" if m.group(3) == "1" else ("grid" if m.group(2) == "1" else "no grid")
            row(rows, f"canvas render {side} x {side}, {formats.get(m.group(1), m.group(1))}, {view}",
                ms(b), ms(copy), "copy", "<= 1.5", 1.5)

    nq, liq = get("BM_Reduce_NeuQuant_1024"), get("BM_Reduce_Libimagequant_1024")
    if nq and liq:
        row(rows, f"NeuQuant 1024 x 1024 (mean error {nq.get('mean_error', 0):.2f} vs {liq.get('mean_error', 0):.2f})",
            ms(nq), ms(liq), "libimagequant, one thread", "<= 0.5", 0.5)

    for kind in ("Encode", "Decode"):
        for picture in ("photo256", "flat256", "photo48"):
            ours, peer = get(f"BM_Png{kind}_Core/{picture}"), get(f"BM_Png{kind}_Libpng/{picture}/manual_time")
            if ours and peer:
                row(rows, f"PNG {kind.lower()} {picture}", ms(ours), ms(peer), "libpng", "<= 1", 1.0)
    for noisy in (0, 1):
        ours, peer = get(f"BM_GifEncode_Core/noisy:{noisy}"), get(f"BM_GifEncode_Giflib/noisy:{noisy}")
        if ours and peer:
            row(rows, f"GIF encode ({'noisy' if noisy else 'flat'})", ms(ours), ms(peer), "giflib", "<= 1", 1.0)
    for name in ("small", "sixteen", "truecolor256"):
        ours, peer = get(f"BM_IconReadWrite_Core/{name}"), get(f"BM_IconReadWrite_Pillow/{name}/manual_time")
        if ours and peer:
            row(rows, f"icon read + write {name}", ms(ours), ms(peer), "Pillow", "< 1", 1.0)
    imp = get("BM_ImportLargePng/iterations:5/manual_time")
    if imp and imp.get("magick_ms"):
        row(rows, "4000 x 3000 PNG into 128 x 128", imp["core_ms"], imp["magick_ms"], "ImageMagick read+resize",
            "<= 1", 1.0)

    for path in sys.argv[2:]:
        with open(path) as f:
            text = f.read()
        times = re.findall(r"^\s+(.+?):\s+([\d.]+) ms$", text, re.M)
        ratio = re.search(r"^\s+(.+?) / (.+?):\s+([\d.]+)(?: \(goal: at most ([\d.]+)\))?", text, re.M)
        title = text.strip().splitlines()[0] if text.strip() else path
        if len(times) >= 2 and ratio:
            limit = float(ratio.group(4)) if ratio.group(4) else 1.0
            row(rows, title, float(times[0][1]), float(times[1][1]), times[1][0], f"<= {limit:g}", limit)
            # The editor's start with its floating windows up as well: shown beside, for information.
            complete = re.search(r"^\s+with the floating windows shown too:\s+([\d.]+) ms", text, re.M)
            if complete:
                row(rows, "Start-up until the floating windows are shown too", float(complete.group(1)),
                    float(times[1][1]), times[1][0], "(shown for information)")

    fits = []
    for key, b in sorted(runs.items()):
        m = re.match(r"BM_FloodFill/(\w+)_BigO$", key)
        if m:
            rms = runs.get(f"BM_FloodFill/{m.group(1)}_RMS", {})
            fits.append(f"| flood fill, {m.group(1)} | {b.get('big_o', '?')} | {rms.get('rms', 0) * 100:.0f} % |")

    print("# Benchmark results")
    print()
    print("One run of `make bench` on this machine; medians where a benchmark repeats. Each row's peer ran in the")
    print("same run, so only the ratios are to be compared between machines. `met` says whether the ratio is")
    print("within the goal.")
    print()
    host = context.get("host_name", "")
    print(f"Machine: {context.get('num_cpus', '?')} processors at {context.get('mhz_per_cpu', '?')} MHz{', ' + host if host else ''};"
          f" run {context.get('date', '')}.")
    print()
    print("| hot path | program | peer | ratio | goal | met |")
    print("|---|---|---|---|---|---|")
    for r in rows:
        print(r)
    unmet = [r for r in rows if r.endswith("| no |")]
    if unmet:
        print()
        print("## What stands in the way where a goal is not met")
        for key, text in NOTES:
            if any(key in r for r in unmet):
                print()
                print(text)
    if fits:
        print()
        print("Growth fitted over 32 x 32 to 256 x 256 images (goal: linear in the pixel count, N):")
        print()
        print("| benchmark | fit | RMS |")
        print("|---|---|---|")
        for f in fits:
            print(f)
        print()
        # How the time grew from one size to the next (four times the pixels) in this run.
        steps = []
        for area in ("blank", "comb", "serpentine"):
            times = [runs.get(f"BM_FloodFill/{area}/{side}") for side in (32, 64, 128, 256)]
            if all(times):
                factors = ", ".join(f"{ms(b) / ms(a):.1f}x" for a, b in zip(times, times[1:]))
                steps.append(f"{area} {factors}")
        if steps:
            print("Time for four times the pixels, from one size to the next (4x is linear): " + "; ".join(steps) + ".")
            print("Google Benchmark picks the curve with the least error, and on this machine the comb and")
            print("serpentine areas have been fitted N in some runs and N lg N in others: the noise is larger than")
            print("the difference between the two curves over this range of sizes.")


if __name__ == "__main__":
    main()
