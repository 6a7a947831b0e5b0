#!/usr/bin/env python3
"""Prints the ours / pixman time ratios of a lumo-bench-regions JSON report.

Each time is the fastest repetition: the machine is shared, and the fastest
run is the one least disturbed by other work.
"""
import json
import sys

report = json.load(open(sys.argv[1]))
times = {}
for b in report["benchmarks"]:
    if b.get("run_type") != "iteration":
        continue
    parts = b["run_name"].split("/")
    if len(parts) < 2:
        single = parts[0][3:]
        times[(single, 0, "Alone")] = min(times.get((single, 0, "Alone"), float("inf")),
                                          b["cpu_time"])
        continue
    op, who = parts[0][3:].rsplit("_", 1)
    key = (op, int(parts[1]), who)
    times[key] = min(times.get(key, float("inf")), b["cpu_time"])
print("| operation | rectangles | ours (ns) | pixman (ns) | ours ÷ pixman |")
print("|---|---:|---:|---:|---:|")
order = ["Build", "Unite", "Intersect", "Copy", "CopyNew", "Visit"]
for (op, arg, who) in sorted(times, key=lambda k: (order.index(k[0]) if k[0] in order else 99, k[1])):
    if who == "Alone":
        print(f"| {op} | | {times[(op, arg, who)]:,.1f} | | |")
    if who != "Ours":
        continue
    ours, ref = times[(op, arg, "Ours")], times[(op, arg, "Pixman")]
    print(f"| {op} | {arg} | {ours:,.0f} | {ref:,.0f} | {ours / ref:.2f} |")
