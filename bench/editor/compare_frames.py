#!/usr/bin/env python3
"""Runs editor benchmarks in turns and prints each frame's cost, the fastest of all rounds.

  compare_frames.py ROUNDS EDITOR_BENCH [EDITOR_BENCH]

With two programs (say, two builds of the instrument) it prints how many times faster the second
paints a frame than the first. "repainted" is the share of the editor's pixels a frame repaints. Turns and fastest runs let a burst of other work on a shared machine
fall on both alike and count as little as it can.
"""
import json
import subprocess
import sys

rounds, programs = int(sys.argv[1]), sys.argv[2:]
best = [{} for _ in programs]
area = [{} for _ in programs]
names = []
for _ in range(rounds):
    for i, program in enumerate(programs):
        run = subprocess.run([program, "--benchmark_format=json", "--benchmark_min_time=0.3"],
                             capture_output=True, text=True, check=True)
        for case in json.loads(run.stdout)["benchmarks"]:
            name = case["name"]
            if name not in names:
                names.append(name)
            best[i][name] = min(best[i].get(name, case["cpu_time"]), case["cpu_time"])
            area[i][name] = case.get("area", 0.0)


def frame(i, name):
    return f"{best[i][name]:7.3f} ms {100 * area[i][name]:5.1f} %"


if len(programs) == 2:
    print("   case                           first program         second program       first/second")
else:
    print("   case                           ms/frame  repainted")
for name in names:
    label = name.replace("editorFrame/zoom:", "").replace("/pigs:", " %, pigs awake ")
    line = f"   {label:28}  {frame(0, name)}"
    if len(programs) == 2:
        first, second = best[0][name], best[1][name]
        # A stall at rest paints nothing: there is no frame to compare.
        ratio = f"{first / second:8.1f}" if min(first, second) > 1e-3 else "       -"
        line += f"   {frame(1, name)}  {ratio}"
    print(line)
