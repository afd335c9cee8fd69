#!/usr/bin/env python3
"""Measures how soon the engine is ready under UCI and what its first search costs.

Usage: tools/ready-timing.py ENGINE [RUNS] [DEPTH] [HASH_MIB]   (default 10 runs, depth 9, no Hash)

Each run starts ENGINE twice in an empty temporary folder, sends "uci" (with Learn and OwnBook off)
and waits for "uciok" (with HASH_MIB, "setoption name Hash value HASH_MIB" follows), then measures,
in wall milliseconds:
  readyok     from sending the first "isready" to "readyok",
  first_go    from "go depth DEPTH" on the start position, sent right after the readyok, to
              "bestmove" (the search runs while the tables may still be made resident),
  later_go    the same search in the second process, sent 2 s after its readyok (the tables
              resident by then, whatever made them so),
and reads the resident memory (VmRSS) at the end of the second. Prints min and median of each.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

from engine_process import read_until, vmrss_kib


def one_process(engine, folder, depth, hash_mib, pause):
    proc = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, cwd=folder, bufsize=0)
    proc.stdin.write(b"uci\nsetoption name Learn value false\nsetoption name OwnBook value false\n")
    if hash_mib:
        proc.stdin.write(b"setoption name Hash value %d\n" % hash_mib)
    read_until(proc.stdout, b"uciok")
    sent = time.perf_counter()
    proc.stdin.write(b"isready\n")
    read_until(proc.stdout, b"readyok")
    readyok = time.perf_counter() - sent
    time.sleep(pause)
    sent = time.perf_counter()
    proc.stdin.write(b"position startpos\ngo depth %d\n" % depth)
    read_until(proc.stdout, b"bestmove")
    go = time.perf_counter() - sent
    rss = vmrss_kib(proc.pid)
    proc.stdin.write(b"quit\n")
    proc.stdin.close()
    proc.stdout.read()
    proc.wait()
    return readyok, go, rss


def one_run(engine, folder, depth, hash_mib):
    readyok, first_go, _ = one_process(engine, folder, depth, hash_mib, 0)
    _, later_go, rss = one_process(engine, folder, depth, hash_mib, 2)
    return {"readyok_ms": readyok * 1e3, "first_go_ms": first_go * 1e3, "later_go_ms": later_go * 1e3,
            "rss_kib": rss}


def main():
    if not 2 <= len(sys.argv) <= 5:
        sys.exit(__doc__)
    engine = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    depth = int(sys.argv[3]) if len(sys.argv) > 3 else 9
    hash_mib = int(sys.argv[4]) if len(sys.argv) > 4 else 0
    results = []
    with tempfile.TemporaryDirectory() as folder:
        for _ in range(runs):
            results.append(one_run(engine, folder, depth, hash_mib))
    print("%s, %d runs, depth %d%s" % (engine, runs, depth, ", Hash %d" % hash_mib if hash_mib else ""))
    for key in results[0]:
        values = [r[key] for r in results]
        print("  %-14s min %9.1f  median %9.1f" % (key, min(values), statistics.median(values)))


if __name__ == "__main__":
    main()
