#!/usr/bin/env node
// The independent referee: replays session transcripts (written by the session tests with
// TESSALINE_TRANSCRIPTS set) with chess.js, a chess library that shares nothing with the engine, and
// fails on every line a strict client would reject: an illegal move in a line or as the move being
// searched, a line going on after a mate, an illegal or missing best move, a best move that is not
// the start of the last line, an illegal ponder move or move, a ponder move that is not the reply
// the last line shows, and a result claim the position does not bear out.
//
// Usage: node referee.js FILE_OR_FOLDER...   (exit status 1 when any transcript breaks a rule)
'use strict';

const fs = require('fs');
const path = require('path');
const { Chess } = require('chess.js');

const START_FEN = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
const LONGEST_UCI_LINE = 16382; // longer lines are ignored whole by the engine
const LONGEST_FEN = 120;

// ---- Moves ----------------------------------------------------------------------------------------

// Plays one coordinate move the way a strict client reads it: exact squares, the promotion letter
// present exactly when a pawn reaches the last rank. Returns null, changing nothing, when illegal.
function playStrict(game, text) {
  const m = /^([a-h][1-8])([a-h][1-8])([qrbn]?)$/.exec(text);
  if (!m) return null;
  const legal = game.moves({ verbose: true }).filter((mv) => mv.from === m[1] && mv.to === m[2]);
  if (legal.length === 0) return null;
  const promotes = legal.some((mv) => mv.promotion);
  if (promotes !== (m[3] !== '')) return null;
  return game.move({ from: m[1], to: m[2], promotion: m[3] || undefined });
}

// Checks a line of moves from `fen`; returns null when a strict client accepts it, else the fault.
function lineFault(fen, moves) {
  const game = new Chess(fen);
  for (let i = 0; i < moves.length; ++i) {
    if (game.isCheckmate() || game.isStalemate())
      return `move ${moves[i]} after the game ended (${game.isCheckmate() ? 'mate' : 'stalemate'})`;
    if (!playStrict(game, moves[i])) return `illegal move ${moves[i]} (move ${i + 1} of the line)`;
  }
  return null;
}

// What a strict reader refuses in a FEN beyond chess.js's own checks: a castling right without its
// king and rook at home, the side not to move in check, an en-passant square no pawn can have
// passed. Returns the fault, or null for a position the engine must take.
function fenFault(fen) {
  const game = tryGame(fen);
  if (!game) return 'chess.js refuses it';
  if (fen.length > LONGEST_FEN) return 'FEN text too long';
  const fields = fen.split(/\s+/);
  const homes = { K: ['e1', 'h1', 'w'], Q: ['e1', 'a1', 'w'], k: ['e8', 'h8', 'b'], q: ['e8', 'a8', 'b'] };
  for (const right of fields[2] === '-' ? '' : fields[2] || '') {
    const [king, rook, colour] = homes[right] || [];
    if (!king) return 'bad castling field';
    const k = game.get(king), r = game.get(rook);
    if (!k || k.type !== 'k' || k.color !== colour || !r || r.type !== 'r' || r.color !== colour)
      return `castling right ${right} without its king and rook at home`;
  }
  const flipped = fields.slice();
  flipped[1] = fields[1] === 'w' ? 'b' : 'w';
  flipped[3] = '-';
  const other = tryGame(flipped.join(' '));
  if (other && other.inCheck()) return 'the side not to move is in check';
  if (fields[3] && fields[3] !== '-') {
    const file = fields[3][0];
    const mover = fields[1];
    const pawnSquare = file + (mover === 'w' ? '5' : '4');
    const p = game.get(pawnSquare);
    if (fields[3][1] !== (mover === 'w' ? '6' : '3') || !p || p.type !== 'p' || p.color === mover)
      return 'impossible en-passant square';
  }
  return null;
}

function tryGame(fen) {
  try {
    return new Chess(fen);
  } catch (e) {
    return null;
  }
}

// ---- UCI ------------------------------------------------------------------------------------------

const UCI_COMMANDS = new Set(['uci', 'debug', 'isready', 'setoption', 'register', 'ucinewgame', 'position',
  'go', 'stop', 'ponderhit', 'quit']);

function words(text) {
  return text.split(/[ \t\r\f\v]+/).filter((w) => w !== '');
}

function commandOf(text) {
  const w = words(text);
  const at = w.findIndex((x) => UCI_COMMANDS.has(x));
  return at < 0 ? null : { name: w[at], args: w.slice(at + 1) };
}

// The engine's position as it handles the command: a game from a FEN (the two counters may be left
// out), its moves kept up to the first illegal one. Returns { game, refused }, or null when the
// command or its start is refused.
function uciPosition(args) {
  let i = 0;
  let fen;
  if (args[0] === 'startpos') {
    fen = START_FEN;
    i = 1;
  } else if (args[0] === 'fen') {
    const fields = [];
    for (i = 1; i < args.length && args[i] !== 'moves'; ++i) fields.push(args[i]);
    if (fields.length === 4) fields.push('0');
    if (fields.length === 5) fields.push('1');
    fen = fields.join(' ');
    if (fenFault(fen)) return null;
  } else {
    return null;
  }
  if (i < args.length && args[i] !== 'moves') return null;
  const game = tryGame(fen);
  let refused = null;
  for (++i; i < args.length; ++i) {
    // The engine takes a promotion without its letter as a queen; strictness is for its own output.
    const text = args[i];
    if (!playStrict(game, text) && !playStrict(game, text + 'q')) {
      refused = text;
      break;
    }
  }
  return { game, refused };
}

function refereeUci(events, fail) {
  const input = events.filter((e) => e.dir === '>').map((e) => e.text);
  const output = events.filter((e) => e.dir === '<').map((e) => e.text);
  let cursor = 0;
  let game = new Chess(START_FEN);

  // The notes the engine printed for the command just handled: the "info string" lines at the
  // cursor that a command of its kind prints.
  // A position's notes: its refused start when the referee refuses it too, or its refused move.
  let startRefused = false;
  const NOTES = {
    position: (n, args) => (startRefused && / illegal position|position needs|in position/.test(n)) ||
      args.includes((/ illegal move (\S+?):? /.exec(n) || [])[1]),
    go: (n) => / in go| needs a number/.test(n),
    setoption: (n) => /option/.test(n),
  };
  let command = null;
  const takeNotes = () => {
    const own = (command && NOTES[command.name]) || (() => false);
    const notes = [];
    while (cursor < output.length && output[cursor].startsWith('info string ') &&
      (/unknown command|line longer/.test(output[cursor]) || own(output[cursor], command ? command.args : [])))
      notes.push(output[cursor++]);
    return notes;
  };

  for (const line of input) {
    command = null;
    if (line.length > LONGEST_UCI_LINE) {
      takeNotes();
      continue;
    }
    // The engine reads a line as a C string: nothing after a NUL byte.
    command = commandOf(line.split('\0')[0]);
    if (!command) {
      takeNotes();
      continue;
    }
    if (command.name === 'quit') break;
    if (command.name === 'uci') {
      while (cursor < output.length && !output[cursor].startsWith('uciok')) ++cursor;
      ++cursor;
    } else if (command.name === 'isready') {
      takeNotes();
      if (cursor < output.length && output[cursor] === 'readyok') ++cursor;
    } else if (command.name === 'position') {
      const set = uciPosition(command.args);
      startRefused = set === null;
      const notes = takeNotes();
      if (set) {
        game = set.game;
        const named = notes.find((n) => n.startsWith('info string illegal move '));
        if (set.refused && !named) fail(`position: ${set.refused} is illegal, yet no note names it`);
        if (named && !set.refused) fail(`position: "${named}" for a legal line: ${line}`);
      } else if (!notes.some((n) => / illegal position|position needs|in position/.test(n))) {
        fail(`position: the engine took a start the referee refuses: ${line}`);
      }
      // A refused start leaves the previous position.
    } else if (command.name === 'go') {
      takeNotes();
      refereeUciSearch(game, output, () => cursor, (c) => (cursor = c), line, fail);
    } else {
      takeNotes();
    }
  }
}

// The output of one search: every line up to its "bestmove".
function refereeUciSearch(game, output, getCursor, setCursor, goLine, fail) {
  const fen = game.fen();
  let lastLine = null;
  let cursor = getCursor();
  for (; cursor < output.length; ++cursor) {
    const text = output[cursor];
    if (text.startsWith('info ') && !text.startsWith('info string')) {
      const w = words(text);
      // The root move being searched is one a strict client can play there.
      const current = w.indexOf('currmove');
      if (current >= 0 && !playStrict(new Chess(fen), w[current + 1] || ''))
        fail(`${goLine} in ${fen}: "${text}": illegal currmove ${w[current + 1]}`);
      const at = w.indexOf('pv');
      if (at < 0) continue;
      const moves = w.slice(at + 1);
      const fault = moves.length === 0 ? 'an empty line' : lineFault(fen, moves);
      if (fault) fail(`${goLine} in ${fen}: "${text}": ${fault}`);
      lastLine = moves;
    } else if (text.startsWith('bestmove')) {
      const w = words(text);
      const best = w[1];
      if (best === '0000') {
        if (game.moves().length !== 0) fail(`${goLine} in ${fen}: bestmove 0000 with legal moves`);
      } else {
        const after = new Chess(fen);
        if (!playStrict(after, best)) fail(`${goLine} in ${fen}: illegal bestmove ${best}`);
        else if (w[2] === 'ponder' && !playStrict(after, w[3] || ''))
          fail(`${goLine} in ${fen}: illegal ponder move ${w[3]} after ${best}`);
        else if (w[2] === 'ponder' && lastLine && lastLine[0] === best && lastLine.length > 1 &&
          w[3] !== lastLine[1])
          fail(`${goLine} in ${fen}: ponder move ${w[3]} is not the reply of the last line "${lastLine.join(' ')}"`);
        if (!lastLine) fail(`${goLine} in ${fen}: bestmove ${best} without a line before it`);
        else if (lastLine[0] !== best)
          fail(`${goLine} in ${fen}: bestmove ${best} does not start the last line "${lastLine.join(' ')}"`);
      }
      ++cursor;
      break;
    }
  }
  setCursor(cursor);
}

// ---- xboard version 2 ---------------------------------------------------------------------------

const RESULT_CLAIMS = [
  [/^1-0 \{White mates\}/, (g) => g.isCheckmate() && g.turn() === 'b'],
  [/^0-1 \{Black mates\}/, (g) => g.isCheckmate() && g.turn() === 'w'],
  [/^1\/2-1\/2 \{Stalemate\}/, (g) => g.isStalemate()],
  [/^1\/2-1\/2 \{Draw by repetition\}/, (g) => g.isThreefoldRepetition()],
  [/^1\/2-1\/2 \{Draw by 50 moves rule\}/, (g) => g.isDrawByFiftyMoves()],
  [/^1\/2-1\/2 \{insufficient material\}/, (g) => g.isInsufficientMaterial()],
];

function looksLikeMove(text) {
  return /^[a-h][1-8][a-h][1-8][qrbn]?$/.test(text);
}

// A thinking line holds in the position, or one move on (a ponder search on the expected reply).
function thinkingFault(game, moves) {
  const fen = game.fen();
  const fault = lineFault(fen, moves);
  if (!fault) return null;
  for (const reply of game.moves({ verbose: true })) {
    const after = new Chess(fen);
    after.move(reply);
    if (!lineFault(after.fen(), moves)) return null;
  }
  return `${fault} (in ${fen})`;
}

// The engine reads input in order and prints what each line causes before it reads the next, but
// its searches print while lines wait unread: an output line is owned by the state after some input
// line, found by moving forward through the input only as far as the output requires. A state is
// the transcript replayed up to an input line: inputs that change the board (refused ones left out)
// and the engine's own moves where they were printed.

function refereeXboard2(events, fail) {
  const input = events.filter((e) => e.dir === '>').map((e) => e.text.trim());
  // Each output line with the number of input lines sent before it: no later line can be its cause.
  const output = [];
  let sentSoFar = 0;
  for (const e of events) {
    if (e.dir === '>') ++sentSoFar;
    else output.push({ text: e.text, sent: sentSoFar });
  }
  const refused = new Array(input.length).fill(false);
  const engineMoves = []; // [input index, move]

  // A setboard the engine refuses is left out; the engine names a refusal for each.
  input.forEach((t, i) => {
    if (t.startsWith('setboard') && fenFault(t.slice(8).trim())) refused[i] = true;
  });

  // The game after input line k (k = -1: before any), as the engine has it.
  const stateAfter = (k) => {
    let game = new Chess(START_FEN);
    let e = 0;
    const playEngineMoves = (i) => {
      for (; e < engineMoves.length && engineMoves[e][0] === i; ++e) playStrict(game, engineMoves[e][1]);
    };
    playEngineMoves(-1);
    for (let i = 0; i <= k; ++i) {
      const t = input[i];
      if (!refused[i]) {
        if (t === 'new') {
          game = new Chess(START_FEN);
        } else if (t.startsWith('setboard ')) {
          game = tryGame(t.slice(9)) || game;
        } else if (t.startsWith('usermove ') || looksLikeMove(t)) {
          const move = t.startsWith('usermove ') ? t.slice(9).trim() : t;
          if (!playStrict(game, move)) playStrict(game, move + 'q');
        } else if (t === 'undo') {
          game.undo();
        } else if (t === 'remove') {
          game.undo();
          game.undo();
        }
      }
      playEngineMoves(i);
    }
    return game;
  };

  // The latest input line from k to `last` whose state bears `holds` out; -1 if none.
  const owner = (k, last, holds) => {
    for (let j = last; j >= k; --j) if (holds(stateAfter(j))) return j;
    return -1;
  };
  // The first input line from k on that `matches` (an immediate answer's cause); -1 if none.
  const causeFrom = (k, matches) => {
    for (let j = Math.max(k, 0); j < input.length; ++j) if (matches(input[j], j)) return j;
    return -1;
  };

  let k = -1;
  for (const { text, sent } of output) {
    const ownerFrom = (from, holds) => owner(from, sent - 1, holds);
    if (text.startsWith('tellusererror Illegal position')) {
      const j = causeFrom(k + 1, (t, i) => t.startsWith('setboard') && refused[i]);
      if (j < 0) fail(`"${text}" for no position the referee refuses`);
      else k = j;
    } else if (text.startsWith('Illegal move: ')) {
      const move = text.slice(14);
      const j = causeFrom(k + 1, (t) => t === move || t === `usermove ${move}`);
      if (j >= 0) {
        refused[j] = true;
        k = j;
      }
    } else if (text.startsWith('pong ')) {
      // A pong answers its ping, or comes after the move of a search the ping arrived in.
      const j = causeFrom(k + 1, (t) => t === `ping ${text.slice(5)}`);
      if (j > k) k = j;
    } else if (text.startsWith('move ')) {
      const move = text.slice(5).trim();
      const j = ownerFrom(Math.max(k, 0), (g) => playStrict(new Chess(g.fen()), move) !== null);
      if (j < 0) {
        fail(`illegal move ${move} in ${stateAfter(sent - 1).fen()}`);
        continue;
      }
      k = j;
      engineMoves.push([k, move]);
    } else if (/^\d+ -?\d+ \d+ \d+/.test(text)) {
      const moves = words(text).slice(4);
      if (moves.length === 0) continue;
      const j = ownerFrom(Math.max(k, 0), (g) => thinkingFault(g, moves) === null);
      if (j < 0) fail(`thinking line "${text}": ${thinkingFault(stateAfter(sent - 1), moves)}`);
      else k = j;
    } else {
      for (const [pattern, holds] of RESULT_CLAIMS) {
        if (!pattern.test(text)) continue;
        const j = ownerFrom(Math.max(k, 0), holds);
        if (j < 0) fail(`claim "${text}" in ${stateAfter(sent - 1).fen()}`);
        else k = j;
      }
    }
  }
}

// ---- Files ----------------------------------------------------------------------------------------

function readTranscript(file) {
  const events = [];
  for (const line of fs.readFileSync(file, 'latin1').split('\n')) {
    if (line.startsWith('> ')) events.push({ dir: '>', text: line.slice(2) });
    else if (line.startsWith('< ')) events.push({ dir: '<', text: line.slice(2) });
  }
  return events;
}

function protocolOf(events) {
  const sent = events.filter((e) => e.dir === '>');
  if (sent.length > 0 && sent[0].text.trim() === 'uci') return 'uci';
  for (const e of sent) {
    const m = /^protover (\d+)\s*$/.exec(e.text);
    if (m && Number(m[1]) >= 2) return 'xboard2';
  }
  return null;
}

function main(args) {
  const files = [];
  for (const arg of args) {
    if (fs.statSync(arg).isDirectory())
      for (const name of fs.readdirSync(arg).sort()) files.push(path.join(arg, name));
    else files.push(arg);
  }
  const counts = { uci: 0, xboard2: 0, other: 0 };
  let faults = 0;
  for (const file of files) {
    const events = readTranscript(file);
    const protocol = protocolOf(events);
    const fail = (what) => {
      ++faults;
      console.log(`${file}: ${what}`);
    };
    if (protocol === 'uci') refereeUci(events, fail);
    else if (protocol === 'xboard2') refereeXboard2(events, fail);
    counts[protocol || 'other']++;
  }
  console.log(`referee: ${counts.uci} UCI and ${counts.xboard2} xboard-2 transcripts checked ` +
    `(${counts.other} others skipped), ${faults} faults`);
  return faults === 0 && counts.uci + counts.xboard2 > 0 ? 0 : 1;
}

if (require.main === module) process.exit(main(process.argv.slice(2)));
module.exports = { lineFault, playStrict };
