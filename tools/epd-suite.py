#!/usr/bin/env python3
"""Runs test suites of EPD positions through the engine and counts the solved ones.

Usage: tools/epd-suite.py [--time SECONDS | --depth N] [--first N] [--engine PROGRAM] [--quiet] EPD...

Each EPD line is a position (the first four FEN fields) and operations, of which `bm` (the best
moves, in SAN, separated by blanks), `am` (moves to avoid) and `id` are read. The engine is run
once as a UCI engine, in an empty temporary folder of its own, with its book off; for each
position it gets `ucinewgame`, the position and `go movetime` (default 0.5 s) or `go depth N`.
A position is solved when the move it plays is one of the `bm` moves and none of the `am` moves.
Prints one line per position (its id, the expected moves, the move played, the last score and
"ok" or "--") and a summary line per file and for all files: "solved S of N".

The engine's move is matched against the SAN without a move generator of our own: the engine
only plays legal moves, so the SAN's piece, destination, promotion and any disambiguation
(file or rank of the origin, the pawn's file in a capture) pick out the one legal move meant.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

DEFAULT_ENGINE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build", "engine")
SAN = re.compile(r"^([NBRQK])?([a-h])?([1-8])?x?([a-h][1-8])(?:=?([NBRQ]))?$")


def board_of(placement):
    """Square name -> piece letter ("P" white, "p" black) of a FEN placement."""
    board = {}
    for row, text in enumerate(placement.split("/")):
        file = 0
        for c in text:
            if c.isdigit():
                file += int(c)
            else:
                board["abcdefgh"[file] + str(8 - row)] = c
                file += 1
    return board


def matches(san, move, board):
    """The coordinate move (e2e4, e7e8q, e1g1) of the side to move is the one the SAN names."""
    san = san.rstrip("+#!?")
    frm, to, promo = move[:2], move[2:4], move[4:5].upper()
    piece = board.get(frm, "").upper()
    if san in ("O-O", "0-0", "O-O-O", "0-0-0"):
        long_castle = san.count("O") + san.count("0") == 3
        return piece == "K" and frm[1] == to[1] and frm[0] == "e" and to[0] == ("c" if long_castle else "g")
    m = SAN.match(san)
    if not m:
        return False
    letter, from_file, from_rank, dest, promotion = m.groups()
    if piece != (letter or "P") or to != dest:
        return False
    if from_file and frm[0] != from_file or from_rank and frm[1] != from_rank:
        return False
    if piece == "P" and (to[1] in "18"):
        return (promotion or "Q") == (promo or "Q")
    return True


def parse_epd(line):
    fields = line.split()
    if len(fields) < 4:
        return None
    fen = " ".join(fields[:4])
    ops = {}
    for op in " ".join(fields[4:]).split(";"):
        op = op.strip()
        if not op:
            continue
        name, _, value = op.partition(" ")
        ops[name] = value.strip().strip('"')
    return fen, ops


class Engine:
    def __init__(self, program):
        self.folder = tempfile.TemporaryDirectory(prefix="epd-suite.")
        self.proc = subprocess.Popen([os.path.abspath(program)], cwd=self.folder.name, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.send("uci")
        self.wait("uciok")
        self.send("setoption name OwnBook value false")

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def wait(self, prefix):
        lines = []
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise RuntimeError("the engine ended unexpectedly")
            lines.append(line.strip())
            if line.startswith(prefix):
                return lines

    def best_move(self, fen, go):
        self.send("ucinewgame")
        self.send("position fen " + fen + " 0 1")
        self.send("isready")
        self.wait("readyok")
        self.send(go)
        lines = self.wait("bestmove")
        score = ""
        for line in lines:
            m = re.search(r" score (cp -?\d+|mate -?\d+)", line)
            if m:
                score = m.group(1)
        return lines[-1].split()[1], score

    def close(self):
        self.send("quit")
        self.proc.wait(timeout=10)
        self.folder.cleanup()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    limit = parser.add_mutually_exclusive_group()
    limit.add_argument("--time", type=float, default=0.5, help="seconds per position (default 0.5)")
    limit.add_argument("--depth", type=int, help="fixed depth per position instead of a time")
    parser.add_argument("--first", type=int, help="only the first N positions of each file")
    parser.add_argument("--engine", default=DEFAULT_ENGINE, help="the engine program (default build/engine)")
    parser.add_argument("--quiet", action="store_true", help="summary lines only")
    parser.add_argument("--option", action="append", default=[], metavar="NAME=VALUE",
                        help="a UCI option to set (repeatable), e.g. SyzygyPath=/path/to/tables")
    parser.add_argument("epd", nargs="+")
    args = parser.parse_args()
    go = "go depth %d" % args.depth if args.depth else "go movetime %d" % round(args.time * 1000)

    engine = Engine(args.engine)
    for option in args.option:
        name, _, value = option.partition("=")
        engine.send("setoption name %s value %s" % (name, value))
    total = solved_total = 0
    for path in args.epd:
        with open(path) as f:
            positions = [p for p in (parse_epd(line) for line in f if line.strip()) if p]
        if args.first:
            positions = positions[: args.first]
        solved = 0
        for number, (fen, ops) in enumerate(positions, 1):
            board = board_of(fen.split()[0])
            move, score = engine.best_move(fen, go)
            best = ops.get("bm", "").split()
            avoid = ops.get("am", "").split()
            ok = (not best or any(matches(s, move, board) for s in best)) and not any(
                matches(s, move, board) for s in avoid)
            solved += ok
            if not args.quiet:
                expected = " ".join(best) + ("" if not avoid else " (not " + " ".join(avoid) + ")")
                print("%-10s %-16s %-6s %-10s %s" % (ops.get("id", "#%d" % number), expected, move, score,
                                                    "ok" if ok else "--"), flush=True)
        print("%s: solved %d of %d" % (path, solved, len(positions)), flush=True)
        total += len(positions)
        solved_total += solved
    engine.close()
    if len(args.epd) > 1:
        print("all: solved %d of %d" % (solved_total, total))
    return 0


if __name__ == "__main__":
    sys.exit(main())
