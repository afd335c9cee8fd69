#!/usr/bin/env python3
"""Time to depth and node rate with 1, 2, 4 and 8 threads, for one build or several alternated.

Each position is searched to a fixed depth (`go depth D`) from an empty table (`ucinewgame`);
the time and nodes are those of the `info depth D` line. D is chosen per position, once, as the
first depth whose one-thread search takes at least --min-seconds (with the first engine), unless
--depths gives them. For every thread count N the engine runs under `taskset` on N cores of its
own (--cpus). Builds are alternated within each round, and the order flips every round, so a
drift in the machine's load hits them alike.

Reported per build and thread count: the median over positions of the ratio of the one-thread
time to the N-thread time (each position's time is the geometric mean over the rounds), its
range over the rounds, the node rate (all nodes over all time) and the nodes all threads searched
to reach the depth against one thread's (median over positions): on a machine busy with other
work the node rate says more about the machine than about the engine, while the nodes to depth
say how much of the helpers' work the main thread could use (time to depth is about the node
rate's ratio over the nodes' ratio).

Usage: tools/thread-scaling.py ENGINE [ENGINE...] [--rounds R] [--threads 1,2,4,8]
                               [--cpus 0-7] [--min-seconds 3] [--depths 14,15,...] [--hash 128]
"""
import argparse
import math
import statistics
import subprocess
import sys
import time

# The middlegames of the bench (src/driver/bench.cpp), with the counters UCI wants.
POSITIONS = [
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "4rrk1/pp1n3p/3q2pQ/2p1pb2/2PP4/2P3N1/P2B2PP/4RRK1 b - - 0 1",
    "r3r1k1/2p2ppp/p1p1bn2/8/1q2P3/2NPQN2/PPP3PP/R4RK1 b - - 0 1",
    "r1bbk1nr/pp3p1p/2n5/1N4p1/2Np1B2/8/PPP2PPP/2KR1B1R w kq - 0 1",
    "r1bq1r1k/b1p1npp1/p2p3p/1p6/3PP3/1B2NN2/PP3PPP/R2Q1RK1 w - - 0 1",
    "3r1rk1/p5pp/bpp1pp2/8/q1PP1P2/b3P3/P2NQRPP/1R2B1K1 b - - 0 1",
    "6k1/p3q2p/1nr3pB/8/3Q1P2/6P1/PP5P/3R2K1 b - - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 1",
    "2r3k1/pppR1pp1/4p3/4P1P1/5P2/1P4K1/P1P5/8 w - - 0 1",
    "1r3k2/4q3/2Pp3b/3Bp3/2Q2p2/1p1P2P1/1P2KP2/3N4 w - - 0 1",
]


def parse_cpus(text):
    cpus = []
    for part in text.split(","):
        if "-" in part:
            lo, hi = part.split("-")
            cpus.extend(range(int(lo), int(hi) + 1))
        else:
            cpus.append(int(part))
    return cpus


class Engine:
    def __init__(self, path, threads, cpus, hash_mib):
        command = ["taskset", "-c", ",".join(str(c) for c in cpus), path]
        self.proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     text=True, bufsize=1)
        self.send("uci")
        self.wait_for("uciok")
        for name, value in (("Threads", threads), ("Hash", hash_mib), ("Learn", "false"),
                            ("OwnBook", "false"), ("Ponder", "false")):
            self.send(f"setoption name {name} value {value}")
        self.ready()

    def send(self, line):
        self.proc.stdin.write(line + "\n")

    def wait_for(self, word):
        while True:
            line = self.proc.stdout.readline()
            if not line:
                sys.exit(f"engine ended while waiting for {word}")
            if line.split()[:1] == [word]:
                return line

    def ready(self):
        self.send("isready")
        self.wait_for("readyok")

    def new_position(self, fen):
        self.send("ucinewgame")
        self.send(f"position fen {fen}")
        self.ready()

    # Yields (depth, ms, nodes) for every info line with a depth, until bestmove.
    def iterations(self, go):
        self.send(go)
        while True:
            line = self.proc.stdout.readline()
            if not line:
                sys.exit("engine ended during a search")
            words = line.split()
            if words[:1] == ["bestmove"]:
                return
            if words[:2] == ["info", "depth"] and "time" in words and "nodes" in words:
                if "multipv" in words or "upperbound" in words or "lowerbound" in words:
                    continue
                yield (int(words[2]), int(words[words.index("time") + 1]),
                       int(words[words.index("nodes") + 1]))

    def quit(self):
        self.send("quit")
        self.proc.wait(timeout=30)


def calibrate(path, cpus, hash_mib, min_seconds):
    engine = Engine(path, 1, cpus[:1], hash_mib)
    depths = []
    for fen in POSITIONS:
        engine.new_position(fen)
        chosen = None
        for depth, ms, _ in engine.iterations("go infinite"):
            if chosen is None and ms >= min_seconds * 1000:
                chosen = depth
                engine.send("stop")
        if chosen is None:
            sys.exit(f"no depth reached {min_seconds} s in {fen}")
        depths.append(chosen)
    engine.quit()
    return depths


def time_to_depth(engine, fen, depth):
    engine.new_position(fen)
    last = None
    for d, ms, nodes in engine.iterations(f"go depth {depth}"):
        if d == depth:
            last = (ms, nodes)
    if last is None:
        sys.exit(f"depth {depth} not reported in {fen}")
    return last


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("engines", nargs="+")
    parser.add_argument("--rounds", type=int, default=2)
    parser.add_argument("--threads", default="1,2,4,8")
    parser.add_argument("--cpus", default="0-7", help="cores to run on; N threads take the first N")
    parser.add_argument("--min-seconds", type=float, default=3.0)
    parser.add_argument("--depths", help="comma-separated depths, one per position")
    parser.add_argument("--positions", type=int, default=len(POSITIONS))
    parser.add_argument("--hash", type=int, default=128)
    parser.add_argument("--shared-one", action="store_true",
                        help="run one thread with the first engine only, and compare every engine with it "
                             "(for builds whose one-thread search is the same)")
    args = parser.parse_args()

    thread_counts = [int(n) for n in args.threads.split(",")]
    if thread_counts[0] != 1:
        sys.exit("the thread counts start with 1")
    cpus = parse_cpus(args.cpus)
    if len(cpus) < max(thread_counts):
        sys.exit("fewer cores than threads")
    positions = POSITIONS[:args.positions]
    if args.depths:
        depths = [int(d) for d in args.depths.split(",")]
    else:
        depths = calibrate(args.engines[0], cpus, args.hash, args.min_seconds)[:len(positions)]
    if len(depths) != len(positions):
        sys.exit("one depth per position")
    print("depths " + ",".join(str(d) for d in depths), flush=True)

    # results[engine][threads][position] = list of (ms, nodes), one per round.
    results = {e: {n: [[] for _ in positions] for n in thread_counts} for e in args.engines}
    for r in range(args.rounds):
        order = args.engines if r % 2 == 0 else list(reversed(args.engines))
        for path in order:
            for n in thread_counts:
                if n == 1 and args.shared_one and path != args.engines[0]:
                    continue
                engine = Engine(path, n, cpus[:n], args.hash)
                started = time.time()
                for i, fen in enumerate(positions):
                    results[path][n][i].append(time_to_depth(engine, fen, depths[i]))
                engine.quit()
                print(f"round {r + 1} {path} threads {n}: {time.time() - started:.1f} s", flush=True)

    for path in args.engines:
        print(f"\n{path}")
        print("threads  time-to-depth (median ratio, rounds' range)  node rate (M/s, ratio)  nodes to depth")
        one = results[args.engines[0] if args.shared_one else path][1]
        one_rate = None
        for n in thread_counts:
            runs = results[path][n] if n != 1 else one
            geo = [math.exp(statistics.mean(math.log(max(ms, 1)) for ms, _ in runs[i]))
                   for i in range(len(positions))]
            geo_one = [math.exp(statistics.mean(math.log(max(ms, 1)) for ms, _ in one[i]))
                       for i in range(len(positions))]
            ratio = statistics.median(a / b for a, b in zip(geo_one, geo))
            per_round = [statistics.median(one[i][k][0] / max(runs[i][k][0], 1)
                                           for i in range(len(positions)))
                         for k in range(args.rounds)]
            geo_nodes = [math.exp(statistics.mean(math.log(max(nd, 1)) for _, nd in runs[i]))
                         for i in range(len(positions))]
            geo_nodes_one = [math.exp(statistics.mean(math.log(max(nd, 1)) for _, nd in one[i]))
                             for i in range(len(positions))]
            node_ratio = statistics.median(a / b for a, b in zip(geo_nodes, geo_nodes_one))
            nodes = sum(nd for run in runs for _, nd in run)
            ms = sum(t for run in runs for t, _ in run)
            rate = nodes / ms / 1000
            if one_rate is None:
                one_rate = rate
            print(f"{n:7d}  x{ratio:.2f} ({min(per_round):.2f}-{max(per_round):.2f})"
                  f"{'':27s}{rate:6.2f}  x{rate / one_rate:.2f}          x{node_ratio:.2f}")
        per_pos = " ".join(f"{math.exp(statistics.mean(math.log(max(ms, 1)) for ms, _ in one[i])) / 1000:.1f}"
                           for i in range(len(positions)))
        print(f"one-thread seconds per position: {per_pos}")


if __name__ == "__main__":
    main()
