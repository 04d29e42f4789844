// The tablebase prober against Stockfish, which probes the same files with code written
// elsewhere. Random legal positions of every three- and four-man ending (either side holding
// the stronger men, either side to move, checks, en-passant rights from a real double step) are
// probed by `osprel-tool syzygy`:
// - win, draw or loss, cursed wins and blessed losses apart, must be Stockfish's. Stockfish is
//   given the win-draw-loss files only, so that it ranks its root moves by them and prints the
//   position's value: with the fifty-move rule a cursed win shows as a draw, without it as a win;
// - every distance to zeroing must follow from those of the successors (positions after one legal
//   move, made by chessops): the best zeroing move (or mate) or the best successor's distance plus
//   one ply; a table that counts in moves stores odd distances only, so a ply either way is allowed
//   there, and the run says how often that happened.
// A longer run: SYZYGY_SEED=n SYZYGY_PER_TABLE=n node --test tests/oracle/syzygy.test.mjs
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, rmSync, symlinkSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { Chess } from 'chessops/chess';
import { makeFen, parseFen } from 'chessops/fen';
import { makeUci } from 'chessops/util';
import { STOCKFISH, Stockfish, generator, placement } from './stockfish.mjs';

const TOOL = process.env.OSPREL_TOOL || new URL('../../build/osprel-tool', import.meta.url).pathname;
const TABLES = process.env.SYZYGY_DIR || new URL('../../../shared/data/syzygy', import.meta.url).pathname;
const SEED = Number(process.env.SYZYGY_SEED || 20261221);
const PER_TABLE = Number(process.env.SYZYGY_PER_TABLE || 40);

function toFen(grid, whiteToMove, ep, clock) {
  return `${placement(grid)} ${whiteToMove ? 'w' : 'b'} - ${ep} ${clock} 1`;
}

// chessops judges legality: kings, no pawn on the first or last rank, the side not to move not in
// check, no impossible check.
function legal(fen) {
  const setup = parseFen(fen);
  if (setup.isErr) return null;
  const pos = Chess.fromSetup(setup.value);
  return pos.isErr ? null : pos.value;
}

// A random legal position of an ending named like "KRvKP", the name's first side White or Black.
function randomPosition(random, name) {
  const [first, second] = name.split('v');
  for (;;) {
    const firstWhite = random(2) === 0;
    const grid = Array(64).fill('');
    const men = [];
    for (const [side, white] of [[first, firstWhite], [second, !firstWhite]]) {
      for (const letter of side) men.push(white ? letter : letter.toLowerCase());
    }
    let ok = true;
    for (const man of men) {
      const pawn = man === 'P' || man === 'p';
      const sq = pawn ? 8 + random(48) : random(64);
      if (grid[sq]) ok = false;
      grid[sq] = man;
    }
    if (!ok) continue;
    const whiteToMove = random(2) === 0;
    const clock = random(4) === 0 ? random(100) : 0;
    // An en-passant right: a pawn of the side that just moved on its fourth rank, the two squares
    // behind it empty, beside an enemy pawn.
    let ep = '-';
    const double = [];
    for (let sq = 0; sq < 64; sq++) {
      const mover = whiteToMove ? 'p' : 'P';
      const taker = whiteToMove ? 'P' : 'p';
      const rank = whiteToMove ? 4 : 3;
      if (grid[sq] !== mover || Math.floor(sq / 8) !== rank) continue;
      const behind = whiteToMove ? sq + 8 : sq - 8;
      const start = whiteToMove ? sq + 16 : sq - 16;
      const f = sq % 8;
      const beside = (f > 0 && grid[sq - 1] === taker) || (f < 7 && grid[sq + 1] === taker);
      if (!grid[behind] && !grid[start] && beside) double.push(behind);
    }
    if (double.length && random(2) === 0) {
      const sq = double[random(double.length)];
      ep = 'abcdefgh'[sq % 8] + String(Math.floor(sq / 8) + 1);
    }
    const fen = toFen(grid, whiteToMove, ep, ep === '-' ? clock : 0);
    const pos = legal(fen);
    if (pos === null) continue;
    // The double step must have been possible: it may not have left the mover's king in check.
    if (ep !== '-' && pos.isCheck() && !pos.ctx().checkers.has(parseFen(fen).value.epSquare + (whiteToMove ? -8 : 8))) {
      continue;
    }
    return { fen, pos };
  }
}

// osprel-tool's answers: fen -> { wdl, dtz } or null where it says missing.
function probe(fens) {
  const result = spawnSync(TOOL, ['syzygy', TABLES, '-'], {
    input: fens.join('\n') + '\n',
    encoding: 'utf8',
    maxBuffer: 1 << 28,
  });
  assert.equal(result.status, 0, result.stderr);
  const lines = result.stdout.trim().split('\n');
  assert.match(lines[0], /^found 35 WDL and 35 DTZ tablebase files, up to 4 men$/);
  const answers = new Map();
  for (const line of lines.slice(1)) {
    const m = line.match(/^(.*): wdl (-?\d) \S+ dtz (-?\d+)$/);
    if (m) {
      answers.set(m[1], { wdl: Number(m[2]), dtz: Number(m[3]) });
    } else {
      assert.match(line, /: missing$/, line);
      answers.set(line.slice(0, line.indexOf(': missing')), null);
    }
  }
  return answers;
}

// Stockfish's verdict on a position, from the tables it reads.
class TableJudge extends Stockfish {
  // The value Stockfish gives the position at depth 1: 1 win, 0 draw, -1 loss. Its score for a
  // root in the tables is the table's; a mate it sees outright is a win or loss as well.
  async verdict(fen) {
    this.send(`position fen ${fen}`);
    this.send('go depth 1');
    let score = null;
    await this.until((line) => {
      const m = line.match(/ score (cp|mate) (-?\d+)/);
      if (m) score = { kind: m[1], value: Number(m[2]) };
      return line.startsWith('bestmove');
    });
    if (score.kind === 'mate') return score.value > 0 ? 1 : -1;
    return score.value > 1000 ? 1 : score.value < -1000 ? -1 : Math.abs(score.value) <= 2 ? 0 : NaN;
  }
}

// The tables are data kept beside the tree, which not every machine has; Stockfish is installed
// by tests/run-all.sh, so its absence is a failure, not a reason to skip.
const skip = !existsSync(TABLES) ? `no tables at ${TABLES}` : false;

const endings = skip ? [] : readdirSync(TABLES).filter((f) => f.endsWith('.rtbw')).map((f) => f.slice(0, -5));

function samples() {
  const random = generator(SEED);
  const list = [];
  for (const name of endings) {
    for (let i = 0; i < PER_TABLE; i++) list.push({ name, ...randomPosition(random, name) });
  }
  // En-passant rights are rare among random placements: more of the ending that has them.
  for (let i = 0; i < PER_TABLE * 4; i++) {
    for (;;) {
      const p = randomPosition(random, 'KPvKP');
      if (p.fen.split(' ')[3] !== '-') {
        list.push({ name: 'KPvKP', ...p });
        break;
      }
    }
  }
  return list;
}

test('win, draw and loss agree with Stockfish on random positions of every ending', { skip, timeout: 600000 }, async () => {
  assert.ok(existsSync(STOCKFISH), `${STOCKFISH} is not installed (tests/run-all.sh installs it)`);
  const list = samples();
  const answers = probe(list.map((p) => p.fen));
  const dir = mkdtempSync(join(tmpdir(), 'osprel-wdl-'));
  for (const name of endings) symlinkSync(join(TABLES, `${name}.rtbw`), join(dir, `${name}.rtbw`));
  const strict = new TableJudge({ SyzygyPath: dir, Syzygy50MoveRule: 'true' });
  const loose = new TableJudge({ SyzygyPath: dir, Syzygy50MoveRule: 'false' });
  const wrong = [];
  const perTable = new Map();
  try {
    for (const { name, fen } of list) {
      const mine = answers.get(fen);
      assert.ok(mine, `no answer for ${fen}`);
      // Stockfish reads the clock; the prober's value is that of a fresh clock.
      const fresh = fen.replace(/ \d+ 1$/, ' 0 1');
      const [a, b] = await Promise.all([strict.verdict(fresh), loose.verdict(fresh)]);
      const theirs = a === 1 ? 2 : a === -1 ? -2 : b === 1 ? 1 : b === -1 ? -1 : 0;
      if (Number.isNaN(a) || Number.isNaN(b) || theirs !== mine.wdl) {
        wrong.push(`${fen}: osprel ${mine.wdl}, Stockfish ${a}/${b}`);
      }
      perTable.set(name, (perTable.get(name) || 0) + 1);
    }
  } finally {
    strict.quit();
    loose.quit();
    rmSync(dir, { recursive: true, force: true });
  }
  console.log(`# win-draw-loss checked on ${list.length} positions: ` +
    [...perTable].map(([n, c]) => `${n} ${c}`).join(', '));
  assert.deepEqual(wrong.slice(0, 20), []);
});

test('every distance to zeroing follows from the successors\' values', { skip, timeout: 600000 }, () => {
  const list = samples();
  // The successors of every position, made by chessops; a zeroing move counts by its own value.
  const children = [];
  for (const p of list) {
    p.moves = [];
    for (const [from, tos] of p.pos.allDests()) {
      for (const to of tos) {
        const piece = p.pos.board.get(from);
        const promotions = piece.role === 'pawn' && (to >> 3) % 7 === 0 ? ['queen', 'rook', 'bishop', 'knight'] : [undefined];
        for (const promotion of promotions) {
          const move = { from, to, promotion };
          const zeroing = piece.role === 'pawn' || p.pos.board.occupied.has(to);
          const child = p.pos.clone();
          child.play(move);
          const fen = makeFen(child.toSetup());
          p.moves.push({ uci: makeUci(move), zeroing, fen });
          children.push({ fen, mated: child.isCheckmate() });
        }
      }
    }
  }
  const answers = probe(list.map((p) => p.fen).concat(children.map((c) => c.fen)));
  for (const c of children) if (c.mated) answers.get(c.fen).mated = true;
  const wrong = [];
  let exact = 0;
  let checked = 0;
  for (const p of list) {
    const mine = answers.get(p.fen);
    if (mine.wdl === 0) {
      if (mine.dtz !== 0) wrong.push(`${p.fen}: draw with dtz ${mine.dtz}`);
      continue;
    }
    checked++;
    // The best reply's distance seen from this side: a zeroing move into a lost position for
    // the opponent is one ply (101 for a cursed one), any other move one ply more than its
    // successor's distance.
    let best = null;
    for (const m of p.moves) {
      const child = answers.get(m.fen);
      assert.ok(child, `no answer for ${m.fen}`);
      let d;
      if (child.wdl === 0) continue;
      if (m.zeroing) {
        d = { 2: -1, 1: -101, [-1]: 101, [-2]: 1 }[child.wdl];
      } else if (child.wdl === -2 && answers.get(m.fen).mated) {
        d = 1;  // mate ends the count like a zeroing move
      } else {
        d = -child.dtz + Math.sign(-child.dtz);
      }
      if (Math.sign(d) !== Math.sign(mine.wdl)) continue;
      if (best === null || d < best) best = d;
    }
    if (p.moves.length === 0) best = -1;  // mated: one ply past the mate
    // A table that counts in moves stores odd distances only: the true one or a ply beside it.
    if (best === mine.dtz) {
      exact++;
    } else if (best === null || Math.abs(mine.dtz - best) !== 1 || Math.sign(mine.dtz) !== Math.sign(best)) {
      wrong.push(`${p.fen}: dtz ${mine.dtz}, successors give ${best}`);
    }
  }
  console.log(`# distances checked on ${checked} won or lost positions (${exact} exact, ` +
    `${checked - exact - wrong.length} a ply off in tables that count in moves), ${children.length} successors probed`);
  assert.deepEqual(wrong.slice(0, 20), []);
});
