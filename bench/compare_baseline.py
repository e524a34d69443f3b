#!/usr/bin/env python3
"""Reports each figure of a benchmark run that is more than 10 % worse than its baseline.

Usage: compare_baseline.py RUN.json [BASELINE.json]
RUN.json is Google Benchmark's --benchmark_format=json output; the baseline (by default
control_motion_baseline.json beside this script) holds "figures": {name: value} and "lower_is_better":
[names], and may hold "goals": {name: value}. Every figure named in the baseline is looked up among the
run's counters; each line also tells whether the figure meets its goal, since a figure far inside its
goal can move by more than the margin with the machine's load. Exit status 1 when a figure is worse by
more than the margin or missing from the run, else 0.
"""
import json
import os
import sys

MARGIN = 0.10


def run_figures(run):
    figures = {}
    for bench in run.get("benchmarks", []):
        for name, value in bench.items():
            if isinstance(value, (int, float)) and not isinstance(value, bool):
                figures.setdefault(name, value)
    return figures


def worse(name, now, then, lower_is_better):
    if lower_is_better:
        return now > then * (1 + MARGIN)
    return now < then * (1 - MARGIN)


def goal_note(name, now, goals, lower_is_better):
    if name not in goals:
        return ""
    goal = goals[name]
    met = now < goal if lower_is_better else now >= goal
    return f"; goal {'<' if lower_is_better else '>='} {goal:g} {'met' if met else 'MISSED'}"


def main(argv):
    if len(argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    here = os.path.dirname(os.path.abspath(__file__))
    baseline_path = argv[2] if len(argv) == 3 else os.path.join(here, "control_motion_baseline.json")
    with open(argv[1]) as f:
        now = run_figures(json.load(f))
    with open(baseline_path) as f:
        baseline = json.load(f)
    lower = set(baseline.get("lower_is_better", []))
    goals = baseline.get("goals", {})
    failed = False
    for name, then in baseline["figures"].items():
        if name not in now:
            print(f"{name}: missing from the run")
            failed = True
            continue
        change = (now[name] - then) / then * 100 if then else 0.0
        bad = worse(name, now[name], then, name in lower)
        note = goal_note(name, now[name], goals, name in lower)
        print(f"{name}: {now[name]:.6g} against {then:.6g} ({change:+.1f} %){'  WORSE' if bad else ''}{note}")
        failed = failed or bad
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
