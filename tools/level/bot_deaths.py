#!/usr/bin/env python3
"""Where the autoplay bot loses its balls: runs the game headless with the bot once per
seed, reads each run's trace and counts the deaths (alive going 1 to 0) of the first game
of every seed by course and by 500-unit stretch of the lap.

    python3 tools/level/bot_deaths.py GAME [--resources DIR] [--seeds N] [--skill S]
                                      [--frames F] [--jobs J]

GAME is the built executable. Prints a table: one row per stretch of the lap, one count
per course, and the totals.
"""

import argparse
import collections
import csv
import os
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

BIN = 500


def first_game_deaths(trace_path):
    """(course, x within the lap) of each ball lost in the trace's first game."""
    deaths = []
    with open(trace_path, newline="") as f:
        rows = csv.DictReader(f)
        last = None
        for row in rows:
            if last is not None and int(row["score"]) < int(last["score"]):
                break  # the next game has started
            if last is not None and last["alive"] == "1" and row["alive"] == "0":
                deaths.append((int(last["course"]), float(last["ball_x"])))
            last = row
    return deaths


def run_seed(args, seed, folder):
    data = os.path.join(folder, f"data{seed}")
    os.makedirs(data, exist_ok=True)
    trace = os.path.join(folder, f"trace{seed}.csv")
    command = [args.game, "--headless", "--autoplay", "--seed", str(seed), "--frames",
               str(args.frames), "--autoplay-skill", str(args.skill), "--data-dir", data,
               "--trace", trace]
    if args.resources:
        command += ["--resources", args.resources]
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return first_game_deaths(trace)


def main():
    parser = argparse.ArgumentParser(description="The bot's deaths per course and stretch.")
    parser.add_argument("game")
    parser.add_argument("--resources", default="")
    parser.add_argument("--seeds", type=int, default=100)
    parser.add_argument("--skill", type=float, default=0.85)
    parser.add_argument("--frames", type=int, default=30000)
    parser.add_argument("--lap", type=float, default=8448.0, help="length of one lap, units")
    parser.add_argument("--jobs", type=int, default=4)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as folder:
        with ThreadPoolExecutor(args.jobs) as pool:
            results = list(pool.map(lambda s: run_seed(args, s, folder),
                                    range(1, args.seeds + 1)))
    table = collections.Counter()
    for deaths in results:
        for course, x in deaths:
            table[(int((x % args.lap) // BIN), course)] += 1
    courses = sorted({c for _, c in table})
    print(f"{args.seeds} games, skill {args.skill}: {sum(table.values())} deaths")
    print("lap x      " + "".join(f"course{c:<3}" for c in courses) + "all")
    for b in range(int(args.lap // BIN) + 1):
        counts = [table[(b, c)] for c in courses]
        if sum(counts):
            print(f"{b * BIN:>5}-{(b + 1) * BIN:<5}" + "".join(f"{n:<9}" for n in counts)
                  + str(sum(counts)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
