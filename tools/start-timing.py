#!/usr/bin/env python3
"""Measures what starting the engine and starting a new game cost.

Usage: tools/start-timing.py ENGINE [RUNS]   (default 20 runs)

Each run starts ENGINE in an empty temporary folder and measures, in wall milliseconds:
  banner  from starting the process to the banner line,
  ready   from starting the process to the answer to a "help" sent at once (the game start is done
          and the engine reads its input),
  new     from sending "new" and "help" to the answer (a whole game start again),
  first_move  from "go" to the engine's move (no time control: a short search),
  new_after_search  the same as new after "go" has made the engine search, move and ponder (the tables
          are written then, and the "new" arrives while it ponders),
and reads the resident memory (VmRSS) when ready after the start and after each "new", and the
CPU time (user + system) of the whole run ending with "quit". Prints min and median of each.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

from engine_process import read_until, vmrss_kib

HELP_LINE = b"Enter moves in algebraic notation"
BANNER = b"Welcome to the chess playing program"


def one_run(engine, folder):
    start = time.perf_counter()
    proc = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, cwd=folder, bufsize=0)
    proc.stdin.write(b"help\n")
    read_until(proc.stdout, BANNER)
    banner = time.perf_counter() - start
    read_until(proc.stdout, HELP_LINE)
    ready = time.perf_counter() - start
    rss_start = vmrss_kib(proc.pid)

    sent = time.perf_counter()
    proc.stdin.write(b"new\nhelp\n")
    read_until(proc.stdout, HELP_LINE)
    new = time.perf_counter() - sent
    rss_new = vmrss_kib(proc.pid)

    sent = time.perf_counter()
    proc.stdin.write(b"go\n")
    read_until(proc.stdout, b"move ")
    first_move = time.perf_counter() - sent
    sent = time.perf_counter()
    proc.stdin.write(b"new\nhelp\n")
    read_until(proc.stdout, HELP_LINE)
    new_after_search = time.perf_counter() - sent
    rss_after_search = vmrss_kib(proc.pid)

    proc.stdin.write(b"quit\n")
    proc.stdin.close()
    proc.stdout.read()
    _, _, usage = os.wait4(proc.pid, 0)
    proc.returncode = 0
    cpu = usage.ru_utime + usage.ru_stime
    return {"banner_ms": banner * 1e3, "ready_ms": ready * 1e3, "new_ms": new * 1e3,
            "first_move_ms": first_move * 1e3, "new_after_search_ms": new_after_search * 1e3, "cpu_ms": cpu * 1e3,
            "rss_start_kib": rss_start, "rss_new_kib": rss_new, "rss_after_search_kib": rss_after_search}


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    engine = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) == 3 else 20
    results = []
    with tempfile.TemporaryDirectory() as folder:
        for _ in range(runs):
            results.append(one_run(engine, folder))
    print("%s, %d runs" % (engine, runs))
    for key in results[0]:
        values = [r[key] for r in results]
        print("  %-20s min %9.1f  median %9.1f" % (key, min(values), statistics.median(values)))


if __name__ == "__main__":
    main()
