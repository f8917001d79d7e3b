#!/usr/bin/env python3
"""The real filter box of a running Scrapbinder, typed into as a user does.

Usage: filter_box_bench.py PROGRAM DATA_FOLDER [WORD]
Needs a display (DISPLAY; Xvfb is fine) and xdotool. Starts PROGRAM on
DATA_FOLDER (a copy is worth making: the program writes its option file),
shows the window (with its show hotkey, Ctrl+P, where a tray hid it), then sends Ctrl+K, the
letters of WORD (default "inv") one at a time, and Esc. For each key: the
program's CPU time from the key until it has been idle for 200 ms: its live
threads and the window's thread alone (/proc/PID/task/*/schedstat, in
nanoseconds), and the whole process in 10 ms ticks (/proc/PID/stat, threads
that ended included); and the wall time to that last progress. A history of
many clips: startup_bench --clips 100000 --write-folder DIR.
"""
import os
import subprocess
import sys
import time

TICK_MS = 1000 / os.sysconf("SC_CLK_TCK")


def thread_ms(pid, tid):
    try:
        return int(open(f"/proc/{pid}/task/{tid}/schedstat").read().split()[0]) / 1e6
    except (FileNotFoundError, ProcessLookupError):
        return 0.0


def ticks_ms(pid):
    """CPU time of the whole process, threads that ended included, in 10 ms ticks."""
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * TICK_MS


def cpu_ms(pid):
    """CPU time of the program's live threads, in nanoseconds' precision."""
    return sum(thread_ms(pid, t) for t in os.listdir(f"/proc/{pid}/task"))


def main_thread_ms(pid):
    return thread_ms(pid, pid)


def settle(pid, quiet=0.2, limit=20.0):
    """Waits until the program used no CPU for `quiet` s; returns the time of its last progress."""
    start = time.monotonic()
    last, last_change = cpu_ms(pid), time.monotonic()
    while time.monotonic() - last_change < quiet and time.monotonic() - start < limit:
        time.sleep(0.005)
        now = cpu_ms(pid)
        if now != last:
            last, last_change = now, time.monotonic()
    return last_change


def key(pid, keys, label):
    before, before_main, before_ticks = cpu_ms(pid), main_thread_ms(pid), ticks_ms(pid)
    sent = time.monotonic()
    subprocess.run(["xdotool", "key", "--clearmodifiers", keys], check=True)
    done = settle(pid)
    print("%-10s CPU %6.1f ms (window thread %6.1f ms; ticks %4.0f ms), settled after %6.0f ms"
          % (label, cpu_ms(pid) - before, main_thread_ms(pid) - before_main, ticks_ms(pid) - before_ticks,
             max(0, done - sent) * 1000))


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    program, folder = sys.argv[1], sys.argv[2]
    word = sys.argv[3] if len(sys.argv) > 3 else "inv"
    print("load average %.2f %.2f %.2f" % os.getloadavg())
    proc = subprocess.Popen([program, "--data-folder", folder], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(1)
        settle(proc.pid, quiet=1.0, limit=60)
        def shown():
            return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Scrapbinder"],
                                  capture_output=True, text=True).stdout.split()
        # Without a tray the window is shown at start; with one, Ctrl+P shows it.
        if not shown():
            subprocess.run(["xdotool", "key", "ctrl+p"], check=True)
            settle(proc.pid, quiet=0.5)
        found = shown()
        if not found:
            sys.exit("the window did not show")
        subprocess.run(["xdotool", "windowactivate", "--sync", found[-1]], check=False)
        settle(proc.pid, quiet=0.5)
        key(proc.pid, "ctrl+k", "Ctrl+K")
        for letter in word:
            key(proc.pid, letter, "'%s'" % letter)
        key(proc.pid, "Escape", "Esc")
    finally:
        proc.terminate()
        proc.wait()
    print("load average %.2f %.2f %.2f" % os.getloadavg())


if __name__ == "__main__":
    main()
