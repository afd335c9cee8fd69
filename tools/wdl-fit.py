#!/usr/bin/env python3
"""Fits the win/draw/loss model of UCI_ShowWDL to games the engine played.

Usage: PYTHONPATH=path/to/python-chess tools/wdl-fit.py --engine NAME GAMES.pgn...

Reads every game with a result in which a player called NAME took part, replays it (python-chess)
and takes, after each of NAME's moves that carries a score comment ("+0.35/12 ..." as fastchess and
cutechess write them; mate scores and book moves are skipped), the score in centipawns from NAME's
side, the material on the board (pawn 1, knight and bishop 3, rook 5, queen 9) and the game's
outcome for NAME. The model, the one the engine evaluates:

    win  = 1 / (1 + exp((a - s) / b)),   loss = 1 / (1 + exp((a + s) / b)),   draw = 1 - win - loss
    a = a0 + a1 * m / 78,   b = b0 + b1 * m / 78   (m the material on the board, 78 at the start)

is fitted by maximum likelihood (plain gradient ascent) and printed with the number of positions,
the log-likelihood per position and, per material band, the observed and predicted rates.
"""
import argparse
import math
import re
import sys

import chess
import chess.pgn

SCORE = re.compile(r"^\s*([+-]?\d+(?:\.\d+)?)/(\d+)")
VALUES = {chess.PAWN: 1, chess.KNIGHT: 3, chess.BISHOP: 3, chess.ROOK: 5, chess.QUEEN: 9}
MATERIAL_SCALE = 78.0


def material(board):
    return sum(VALUES.get(p.piece_type, 0) for p in board.piece_map().values())


def samples(paths, name):
    out = []
    for path in paths:
        with open(path) as handle:
            while True:
                game = chess.pgn.read_game(handle)
                if game is None:
                    break
                result = game.headers.get("Result", "*")
                if result not in ("1-0", "0-1", "1/2-1/2"):
                    continue
                if game.headers.get("White") == name:
                    colour = chess.WHITE
                elif game.headers.get("Black") == name:
                    colour = chess.BLACK
                else:
                    continue
                outcome = 0 if result == "1/2-1/2" else (1 if (result == "1-0") == (colour == chess.WHITE) else -1)
                board = game.board()
                for node in game.mainline():
                    mover = board.turn
                    board.push(node.move)
                    if mover != colour:
                        continue
                    comment = " ".join(node.comments) if hasattr(node, "comments") else node.comment
                    m = SCORE.match(comment or "")
                    if not m:
                        continue
                    score = float(m.group(1)) * 100.0  # pawns, the mover's side
                    if abs(score) >= 2000:
                        continue  # decided: a mate or a win the model needs no help with
                    out.append((score, material(board), outcome))
    return out


def rates(params, s, m):
    a0, a1, b0, b1 = params
    a = a0 + a1 * m / MATERIAL_SCALE
    b = max(b0 + b1 * m / MATERIAL_SCALE, 1.0)
    win = 1.0 / (1.0 + math.exp(max(min((a - s) / b, 50.0), -50.0)))
    loss = 1.0 / (1.0 + math.exp(max(min((a + s) / b, 50.0), -50.0)))
    return win, max(1.0 - win - loss, 1e-9), loss


def log_likelihood(params, data):
    total = 0.0
    for s, m, outcome in data:
        w, d, l = rates(params, s, m)
        total += math.log(max((w, d, l)[1 - outcome], 1e-12))
    return total / len(data)


def fit(data):
    params = [150.0, 50.0, 60.0, 20.0]
    steps = [20.0, 20.0, 10.0, 10.0]
    best = log_likelihood(params, data)
    # Coordinate search with shrinking steps: few parameters, a smooth surface.
    while max(steps) > 0.05:
        improved = False
        for i in range(4):
            for sign in (1, -1):
                trial = list(params)
                trial[i] += sign * steps[i]
                if i >= 2 and trial[2] + min(trial[3], 0) < 1:
                    continue
                value = log_likelihood(trial, data)
                if value > best:
                    params, best, improved = trial, value, True
                    break
        if not improved:
            steps = [x / 2 for x in steps]
    return params, best


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", required=True)
    parser.add_argument("pgn", nargs="+")
    args = parser.parse_args()
    data = samples(args.pgn, args.engine)
    if len(data) < 100:
        sys.exit(f"only {len(data)} positions: too few to fit")
    params, ll = fit(data)
    print(f"positions {len(data)}  log-likelihood per position {ll:.4f}")
    print("a0 {:.1f} a1 {:.1f} b0 {:.1f} b1 {:.1f}".format(*params))
    for low, high in ((0, 20), (20, 40), (40, 60), (60, 80)):
        band = [x for x in data if low <= x[1] < high]
        if not band:
            continue
        observed = [sum(1 for x in band if x[2] == o) / len(band) for o in (1, 0, -1)]
        predicted = [sum(rates(params, s, m)[i] for s, m, _ in band) / len(band) for i in range(3)]
        print("material {:2d}-{:2d}: {:6d} positions  observed W/D/L {:.3f} {:.3f} {:.3f}  model {:.3f} {:.3f} {:.3f}".format(
            low, high - 1, len(band), *observed, *predicted))


if __name__ == "__main__":
    main()
