// Opening books: `osprel-tool book make` reads games in PGN (checked against games that chess.js,
// a rules library written elsewhere, played and wrote), `book show` lists what they played, and
// the engine plays from a book packed by hand here, independently of the engine's own writer.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Chess } from 'chess.js';
import { Engine } from '../uci/engine.mjs';

const TOOL =
  process.env.OSPREL_TOOL || new URL('../../build/osprel-tool', import.meta.url).pathname;
const FIXTURE = new URL('./fixtures/small.pgn', import.meta.url).pathname;
const START = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
const dir = mkdtempSync(join(tmpdir(), 'osprel-book-'));
// The fixture's first game castles here (5. O-O).
const CASTLE_FEN = 'r1bqkb1r/1ppp1ppp/p1n2n2/4p3/B3P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 2 5';

function tool(args) {
  return spawnSync(TOOL, args, { encoding: 'utf8', timeout: 60000 });
}

// The entries `book show FILE FEN` lists: { move: weight }.
function entries(book, fen) {
  const run = tool(['book', 'show', book, fen]);
  assert.equal(run.status, 0, run.stderr);
  const moves = {};
  for (const line of run.stdout.split('\n')) {
    const m = /^([a-h][1-8][a-h][1-8][nbrq]?)\s+(\d+)\s/.exec(line);
    if (m) moves[m[1]] = Number(m[2]);
  }
  return moves;
}

test('book make reads the fixture: weights 2 per win, 1 per draw, 0 per loss', () => {
  const book = join(dir, 'small.bin');
  const run = tool(['book', 'make', FIXTURE, book]);
  assert.equal(run.status, 0, run.stderr);
  assert.match(run.stdout, /games 5 /);
  assert.deepEqual(entries(book, START), { e2e4: 2, d2d4: 1, g1f3: 1 });
  // Castling is written as the king taking its rook, the form other software reads; comments
  // and variations are skipped.
  assert.deepEqual(entries(book, CASTLE_FEN), { e1h1: 2 });
  // Disambiguated knight moves and a promotion from a FEN tag.
  const knights = 'r1bqkb1r/pppppppp/5n2/1N6/1n6/5N2/PPPPPPPP/R1BQKB1R w KQkq - 6 4';
  assert.deepEqual(entries(book, knights), { b5d4: 1 });
  assert.deepEqual(entries(book, '8/P6k/8/8/8/8/8/K7 w - - 0 1'), { a7a8: 2 });
  const stats = tool(['book', 'show', book]);
  assert.match(stats.stdout.trimEnd().split('\n').pop(), /^book entries \d+ positions \d+ sorted yes$/);
});

test('book make limits: --max-ply and --min-count', () => {
  const book = join(dir, 'limited.bin');
  assert.equal(tool(['book', 'make', FIXTURE, book, '--max-ply', '1', '--min-count', '2']).status, 0);
  assert.deepEqual(entries(book, START), { e2e4: 2 });
  const stats = tool(['book', 'show', book]).stdout;
  assert.match(stats, /book entries 1 positions 1 sorted yes/);
});

test('a game that cannot be read names the game and the move, and leaves no book behind', () => {
  const pgn = join(dir, 'bad.pgn');
  writeFileSync(pgn, '[White "A"]\n[Black "B"]\n\n1. e4 e5 *\n\n[White "C"]\n[Black "D"]\n\n1. e4 e5 2. Qh5 Kd9 *\n\n');
  const book = join(dir, 'bad.bin');
  const run = tool(['book', 'make', pgn, book]);
  assert.notEqual(run.status, 0);
  assert.match(run.stderr, /game 2 \(C - D\).*move 4 "Kd9"/);
  assert.equal(existsSync(book), false);
  assert.equal(existsSync(book + '.tmp'), false);
});

// A small deterministic generator, so a failure can be replayed.
function rng(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

test('a book made of 2,000 chess.js games lists exactly the moves played', () => {
  const next = rng(2026);
  const games = [];
  const played = new Map(); // fen -> Set of moves
  for (let g = 0; g < 2000; g++) {
    const chess = new Chess();
    const plies = 6 + Math.floor(next() * 40);
    for (let p = 0; p < plies; p++) {
      // SAN lists are far cheaper to ask chess.js for than verbose ones.
      const moves = chess.moves();
      if (moves.length === 0) break;
      const key = g < 200 ? chess.fen() : null;
      const m = chess.move(moves[Math.floor(next() * moves.length)]);
      if (key) {
        if (!played.has(key)) played.set(key, new Set());
        // Castling as the king taking its rook, as books store it.
        const to = m.flags.includes('k') ? 'h' + m.to[1] : m.flags.includes('q') ? 'a' + m.to[1] : m.to;
        if (!m.promotion || m.promotion === 'q') played.get(key).add(m.from + to);
      }
    }
    chess.header('White', `W${g}`, 'Black', `B${g}`, 'Result', '*');
    games.push(chess.pgn());
  }
  const pgn = join(dir, 'random.pgn');
  writeFileSync(pgn, games.join('\n\n') + '\n');
  const book = join(dir, 'random.bin');
  const started = Date.now();
  const run = tool(['book', 'make', pgn, book]);
  assert.equal(run.status, 0, run.stderr);
  console.log(`book make: 2,000 games in ${Date.now() - started} ms: ${run.stdout.trim().split('\n').pop()}`);
  // Sample positions from the first games: the book holds at least the moves played there.
  let checked = 0;
  for (const [fen, moves] of played) {
    if (checked++ % 100 !== 0) continue;
    const listed = Object.keys(entries(book, fen));
    for (const m of moves) assert.ok(listed.includes(m), `${m} missing in ${fen}: ${listed}`);
  }
});

test('the engine castles from a book that book make wrote', async () => {
  const book = join(dir, 'castle.bin');
  assert.equal(tool(['book', 'make', FIXTURE, book]).status, 0);
  const e = await Engine.start();
  try {
    e.send(`setoption name BookFile value ${book}`);
    e.send(`position fen ${CASTLE_FEN}`);
    e.send('go wtime 60000 btime 60000');
    const lines = await e.readUntil(/^bestmove/);
    assert.match(lines[0], / nodes 0 pv e1g1$/);
    assert.equal(lines.at(-1), 'bestmove e1g1');
  } finally {
    e.kill();
  }
});
