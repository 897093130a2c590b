#!/usr/bin/env python3
"""Runs the benchmarks and prints each figure beside its goal.

    bench/figures.py [BUILD_DIR]      (default: build/release)

Every ratio is taken from one run of one benchmark program, so both sides are
measured on the same machine under the same load.
"""
import json
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "release")


def run(program, pattern, repetitions=1):
    """Results by benchmark name; with repetitions, each name's median."""
    exe = os.path.join(BUILD, program)
    if not os.path.exists(exe):
        sys.exit(f"{exe}: not built (cmake --build --preset release)")
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    args = [exe, f"--benchmark_filter={pattern}", "--benchmark_format=json"]
    if repetitions > 1:
        args += [f"--benchmark_repetitions={repetitions}", "--benchmark_report_aggregates_only=true"]
    out = subprocess.run(args, capture_output=True, text=True, env=env, check=True).stdout
    found = {}
    for b in json.loads(out)["benchmarks"]:
        name = b["name"]
        if repetitions > 1:
            if b.get("aggregate_name") != "median":
                continue
            name = name[: -len("_median")]
        if b.get("error_occurred"):
            found[name] = None
            continue
        scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b.get("time_unit", "ns")]
        found[name] = dict(b, seconds=b["real_time"] * scale)
    return found


def time(results, name):
    b = results.get(name)
    return b["seconds"] if b else None


rows = []


def figure(what, value, goal, ok, fmt="{:.2f}"):
    text = "n/a" if value is None else fmt.format(value)
    # A reference row has no goal, so it is neither met nor missed.
    verdict = "" if value is None or ok is None else ("met" if ok(value) else "NOT met")
    rows.append((what, text, goal, verdict))


def ratio(a, b):
    return None if a is None or b is None or b == 0 else a / b


sim = run("bench_simulation", "SimulationFrame")
# The linearity figures are the median of five runs: on a shared machine a
# single run of these moves by tens of percent, and the median of three still
# crossed the goal's line now and then.
sim.update(run("bench_simulation", "LeaveLevel|DestroyObjects|MemorySweeps|Handlers", repetitions=5))
f1k, f100k = time(sim, "BM_SimulationFrame/1000"), time(sim, "BM_SimulationFrame/100000")
figure("simulation frame, 100k elements (us)", f100k and f100k * 1e6, "<= 170", lambda v: v <= 170, "{:.1f}")
figure("simulation frame, 100k / 1k", ratio(f100k, f1k), "<= 3", lambda v: v <= 3)
warm = [sim[n]["warm_allocs"] for n in sim if n.startswith("BM_SimulationFrame") and sim[n]]
figure("heap allocations in warm frames (all sizes)", sum(warm) if warm else None, "0", lambda v: v == 0, "{:.0f}")
for what, name, small, big in [
    ("leaving the level, 100k / 10k elements", "BM_LeaveLevel", "10000/iterations:3", "100000/iterations:3"),
    ("destroying objects, 100k / 10k", "BM_DestroyObjects", "10000/iterations:10", "100000/iterations:10"),
    ("register + unregister handlers, 100k / 10k", "BM_RegisterUnregisterHandlers", "10000", "100000"),
]:
    figure(what, ratio(time(sim, f"{name}/{big}"), time(sim, f"{name}/{small}")), "<= 12", lambda v: v <= 12)
    # The same from a warm cache: at 10k the set-up leaves most objects
    # cached, at 100k it cannot.
    if name in ("BM_LeaveLevel", "BM_DestroyObjects"):
        figure("  the same, starting with the set-up's objects cached",
               ratio(time(sim, f"{name}Warm/{big}"), time(sim, f"{name}Warm/{small}")), "(reference)", None)
    # 10k roots' objects fit in the last-level cache once the first pass has
    # read them, and 100k roots' do not; from 100k to 1M neither does, which
    # leaves the cost of the work itself.
    if name == "BM_DestroyObjects":
        figure("  the same, 1M / 100k (neither in the cache)",
               ratio(time(sim, f"{name}/1000000/iterations:3"), time(sim, f"{name}/{big}")), "(reference)", None)
        # What the machine itself gives for passes over that much memory
        # with no work in them: the floor under a three-pass destruction.
        for passes, what in ((1, "one write pass"), (2, "two write passes"), (3, "three write passes")):
            figure(f"  plain memory of the same size, {what}, 100k / 10k",
                   ratio(time(sim, f"BM_MemorySweeps/100000/{passes}/iterations:10"),
                         time(sim, f"BM_MemorySweeps/10000/{passes}/iterations:10")), "(reference)", None)
    # Removal in any other order goes through the bus's index.
    if name == "BM_RegisterUnregisterHandlers":
        for order in ("Reversed", "Shuffled"):
            figure(f"  the same, removed {order.lower()}",
                   ratio(time(sim, f"{name}{order}/{big}"), time(sim, f"{name}{order}/{small}")), "(reference)", None)

data = run("bench_data", ".")
# The table read is milliseconds of memory traffic on both sides, which a
# shared machine moves by tens of percent between runs: median of five.
data.update(run("bench_data", "Table", repetitions=5))
# One run of the scene load or the export can land on a busy moment (once
# 2.8x against a usual 1.0-1.3x): median of three.
data.update(run("bench_data", "SceneLoad|SceneBareParse|LevelExport", repetitions=3))
load = time(data, "BM_SceneLoad/10000")
figure("scene load / bare JSON parse, 10k elements", ratio(load, time(data, "BM_SceneBareParse/10000")), "<= 1.5",
       lambda v: v <= 1.5)
figure("level export / scene load, 10k elements", ratio(time(data, "BM_LevelExport/10000"), load), "<= 2",
       lambda v: v <= 2)
figure("100k-row table read / byte scan of the file",
       ratio(time(data, "BM_TableRead/100000"), time(data, "BM_TableByteScan/100000")), "<= 3", lambda v: v <= 3)
for arg, label in [(f"-{n}", f"Level{n}") for n in range(1, 9)] + [("10000", "10k-element table")]:
    ours = time(data, f"BM_BsonEncodeDecode/{arg}")
    figure(f"Bson speed-up over nlohmann BSON (byte lists as binary), {label}",
           ratio(time(data, f"BM_NlohmannBsonOnly/{arg}"), ours), ">= 3", lambda v: v >= 3)
    figure(f"  the same, nlohmann also converting from/to the record, {label}",
           ratio(time(data, f"BM_NlohmannBsonEncodeDecode/{arg}"), ours), "(reference)", None)

try:
    # Median of three: these frames are microseconds between milliseconds of
    # software GL, so one run moves a lot.
    gl = run("bench_renderer", ".", repetitions=3)
    empty = time(gl, "BM_Render/empty/0/0/min_time:0.100/manual_time")
    follow = time(gl, "BM_Render/level_follow_camera/10000/0/iterations:400/manual_time")
    moving = time(gl, "BM_Render/level_follow_camera_moving/10000/1000/iterations:400/manual_time")
    overview = time(gl, "BM_Render/level_all_in_view/10000/0/iterations:400/manual_time")
    empty_cold = time(gl, "BM_Render/empty_cold/0/0/iterations:400/manual_time")
    follow_cold = time(gl, "BM_Render/level_follow_camera_cold/10000/0/iterations:400/manual_time")
    # Both frames from overwritten caches: after its own Submit the level's
    # frame is that cold anyway (the software driver's vertex work), the
    # empty scene's is not.
    figure("renderer CPU, 10k tiles, follow camera / empty scene", ratio(follow_cold, empty_cold), "<= 2",
           lambda v: v <= 2)
    figure("  the same, each frame straight after its own Submit", ratio(follow, empty), "(reference)", None)
    figure("  the same, all 10k in view / empty scene, after its Submit", ratio(overview, empty), "(reference)", None)
    # 1,000 tiles moved before each frame against none (times in seconds).
    per_mover = None if moving is None or follow is None else (moving - follow) * 1e9 / 1000
    figure("renderer, cost per moving item (ns)", per_mover, "<= 50", lambda v: v <= 50, "{:.0f}")
except subprocess.CalledProcessError as e:
    rows.append(("renderer", "failed", "", f"exit {e.returncode}"))

width = max(len(r[0]) for r in rows)
print(f"{'figure':<{width}}  {'value':>10}  {'goal':>11}  verdict")
for what, value, goal, verdict in rows:
    print(f"{what:<{width}}  {value:>10}  {goal:>11}  {verdict}")
