#!/usr/bin/env python3
"""Writes small-book.bin, the Polyglot fixture of the book tests, with python-chess as the
independent reference for keys and move coding:
  PYTHONPATH=path/to/python-chess python3 tests/data/make_small_book.py tests/data/small-book.bin
Each position's entries, in the order written (the file is sorted by key, entries of one key keep
this order):
  start position:  e1e2 100 (illegal), e2e4 30, d2d4 10, g1f3 0 (weight 0)
  Italian, white to castle:  e1h1 5 (king takes rook: e1g1)
  1.e4 Nf6 2.e5 d5, en passant counts in the key:  e5d6 3
  black to castle queen side:  e8a8 1 (e8c8), e7e6 1
  a pawn to promote:  a7a8n 5 (an under-promotion), a7a8q 1
"""
import struct
import sys

import chess
import chess.polyglot

PROMOTION = {None: 0, chess.KNIGHT: 1, chess.BISHOP: 2, chess.ROOK: 3, chess.QUEEN: 4}


def raw_move(uci):
    move = chess.Move.from_uci(uci)
    return (move.to_square | move.from_square << 6 | PROMOTION[move.promotion] << 12)


def board_after(moves, fen=chess.STARTING_FEN):
    board = chess.Board(fen)
    for m in moves:
        board.push_uci(m)
    return board


POSITIONS = [
    (board_after([]), [("e1e2", 100), ("e2e4", 30), ("d2d4", 10), ("g1f3", 0)]),
    (board_after(["e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5"]), [("e1h1", 5)]),
    (board_after(["e2e4", "g8f6", "e4e5", "d7d5"]), [("e5d6", 3)]),
    (chess.Board("r3kbnr/pppqpppp/2n5/3p1b2/3P1B2/2N5/PPPQPPPP/R3KBNR b KQkq - 5 5"), [("e8a8", 1), ("e7e6", 1)]),
    (chess.Board("8/P6k/8/8/8/8/7K/8 w - - 0 1"), [("a7a8n", 5), ("a7a8q", 1)]),
]

records = []
for board, entries in POSITIONS:
    key = chess.polyglot.zobrist_hash(board)
    for order, (uci, weight) in enumerate(entries):
        records.append((key, order, struct.pack(">QHHI", key, raw_move(uci), weight, 0)))
records.sort(key=lambda r: (r[0], r[1]))
with open(sys.argv[1], "wb") as out:
    for record in records:
        out.write(record[2])
for board, _ in POSITIONS:
    print("%016x %s" % (chess.polyglot.zobrist_hash(board), board.fen()))
