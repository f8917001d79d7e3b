#!/usr/bin/env python3
"""Wall and CPU time of command-line calls against a running Scrapbinder.

Usage: command_line_bench.py PROGRAM DATA_FOLDER [CALLS]
(a history of many clips: startup_bench --clips 100000 --write-folder DIR)
Start the program on DATA_FOLDER first (under Xvfb for a machine without a
desktop). Each of --list 10, --copy 1, --add x and --search is run CALLS
times (20), and last --search right after an --add each time (only the search
is timed); the median and the worst wall time and the median CPU time of the
calling process are printed, with the load average.
"""
import os
import resource
import statistics
import subprocess
import sys
import time


def measure(program, folder, args, calls, first=None):
    walls, cpus = [], []
    for _ in range(calls):
        if first:
            subprocess.run([program, "--data-folder", folder] + first,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.monotonic()
        subprocess.run([program, "--data-folder", folder] + args,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        walls.append((time.monotonic() - start) * 1000)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpus.append((after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime) * 1000)
    return statistics.median(walls), max(walls), statistics.median(cpus)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    program, folder = sys.argv[1], sys.argv[2]
    calls = int(sys.argv[3]) if len(sys.argv) > 3 else 20
    print("load average %.2f %.2f %.2f" % os.getloadavg())
    for args, first in ((["--list", "10"], None), (["--copy", "1"], None), (["--add", "x"], None),
                        (["--search", "clip 54321"], None), (["--search", "clip 54321"], ["--add", "y"])):
        wall, worst, cpu = measure(program, folder, args, calls, first)
        name = " ".join(args) + (" after " + " ".join(first) if first else "")
        print("%-10s wall median %6.1f ms, max %6.1f ms; CPU median %5.1f ms" % (name, wall, worst, cpu))
    print("load average %.2f %.2f %.2f" % os.getloadavg())


if __name__ == "__main__":
    main()
