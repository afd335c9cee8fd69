#!/usr/bin/env python3
"""Time use of each engine in a PGN written by fastchess: the median and 90th percentile of the
time per move (the "{score/depth 0.123s}" comments) and the clock left at the end of each game,
computed from the TimeControl tag ("base+inc", "moves/base+inc" or "moves/base").

Usage: pgn-time.py games.pgn [more.pgn ...]
"""
import re
import statistics
import sys
from collections import defaultdict

TAG = re.compile(r'^\[(\w+) "(.*)"\]')
COMMENT = re.compile(r"\{([^}]*)\}")
SECONDS = re.compile(r"(\d+(?:\.\d+)?)s\b")


def parse_control(text):
    """(moves per period or 0, base seconds, increment seconds)."""
    moves = 0
    if "/" in text:
        moves_text, text = text.split("/", 1)
        moves = int(moves_text)
    base, _, inc = text.partition("+")
    return moves, float(base), float(inc or 0)


def games(paths):
    for path in paths:
        tags, body = {}, []
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                m = TAG.match(line)
                if m:
                    if body:
                        yield tags, " ".join(body)
                        tags, body = {}, []
                    tags[m.group(1)] = m.group(2)
                elif line.strip():
                    body.append(line.strip())
        if tags:
            yield tags, " ".join(body)


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(p * len(values)))]


def main(paths):
    per_move = defaultdict(list)
    clock_left = defaultdict(list)
    losses_on_time = defaultdict(int)
    for tags, body in games(paths):
        moves, base, inc = parse_control(tags.get("TimeControl", "0+0"))
        # Who moves first: the side to move of the starting position.
        first_white = " w " in tags.get("FEN", " w ")
        names = [tags["White"], tags["Black"]] if first_white else [tags["Black"], tags["White"]]
        clocks = [base, base]
        made = [0, 0]
        side = 0
        for comment in COMMENT.findall(body):
            m = SECONDS.search(comment)
            if not m:
                continue  # not a move comment (a game end remark)
            spent = float(m.group(1))
            per_move[names[side]].append(spent)
            made[side] += 1
            clocks[side] += inc - spent
            if moves and made[side] % moves == 0:
                clocks[side] += base
            side ^= 1
        for i in (0, 1):
            if made[i]:
                clock_left[names[i]].append(clocks[i])
        if "time" in tags.get("Termination", "").lower():
            losses_on_time[tags.get("Result", "?")] += 1
    for name in sorted(per_move):
        t = per_move[name]
        c = clock_left[name]
        print(f"{name}: {len(t)} moves, time per move median {statistics.median(t) * 1000:.0f} ms, "
              f"90th percentile {percentile(t, 0.9) * 1000:.0f} ms, max {max(t) * 1000:.0f} ms; "
              f"clock left at the end median {statistics.median(c):.2f} s, "
              f"least {min(c):.2f} s over {len(c)} games")
    for result, count in losses_on_time.items():
        print(f"time forfeits with result {result}: {count}")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    main(sys.argv[1:])
