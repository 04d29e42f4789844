// go perft N over the protocol prints what Stockfish's go perft prints: each root move with its
// count, a blank line and the total; the counts are Stockfish's own, position by position.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Engine, SLOW } from './engine.mjs';
import { Stockfish, requireStockfish } from '../oracle/perft_lib.mjs';

const KIWIPETE = 'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1';
// [fen, moves after it, depth]: castling both ways, en passant (after the double step), a
// promotion-rich position, a check, a mate (no root moves).
const cases = [
  [KIWIPETE, [], 3],
  ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1', ['e2e4', 'a7a6', 'e4e5', 'd7d5'], 3],
  ['n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1', [], 3],
  ['r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1', [], 2],
  ['rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3', [], 2],
];

// The lines from the first "move: count" line up to "Nodes searched".
function parse(lines) {
  const divide = new Map();
  let i = 0;
  while (/^[a-h][1-8][a-h][1-8][nbrq]?: \d+$/.test(lines[i])) {
    const [move, count] = lines[i].split(': ');
    divide.set(move, Number(count));
    i++;
  }
  assert.equal(lines[i], '', lines.join('\n'));
  const m = /^Nodes searched: (\d+)$/.exec(lines[i + 1]);
  assert.ok(m, lines.join('\n'));
  assert.equal(lines.length, i + 2, 'nothing follows the total');
  return { divide, nodes: Number(m[1]) };
}

test('go perft N matches Stockfish move by move, and prints no bestmove', async () => {
  requireStockfish();
  const sf = new Stockfish();
  const e = await Engine.start();
  try {
    for (const [fen, moves, depth] of cases) {
      const want = await sf.perft(fen, depth, moves);
      e.send(`position fen ${fen}${moves.length ? ' moves ' + moves.join(' ') : ''}`);
      e.send(`go perft ${depth}`);
      const got = parse(await e.readUntil(/^Nodes searched: /, 30000));
      assert.equal(got.nodes, want.nodes, fen);
      assert.deepEqual([...got.divide].sort(), [...want.divide].sort(), fen);
      if (fen === KIWIPETE) assert.equal(got.nodes, 97862);
      assert.deepEqual(await e.sync(), [], "perft prints no bestmove");
    }
    e.send('go perft 0');
    assert.deepEqual(await e.readUntil(/^Nodes searched: /), ['', 'Nodes searched: 1']);
    e.send('quit');
    assert.equal((await e.waitExit()).code, 0);
  } finally {
    await sf.quit();
    e.kill();
  }
});

test('go perft in Chess960 writes castling as the king taking its rook, as Stockfish does', async () => {
  requireStockfish();
  const sf = new Stockfish({ chess960: true });
  const e = await Engine.start();
  try {
    e.send('setoption name UCI_Chess960 value true');
    // Both sides may castle both ways, the kings on b and g files.
    for (const fen of ['1rk3r1/pppppppp/8/8/8/8/PPPPPPPP/1RK3R1 w GBgb - 0 1',
      'bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9']) {
      const want = await sf.perft(fen, 3);
      e.send(`position fen ${fen}`);
      e.send('go perft 3');
      const got = parse(await e.readUntil(/^Nodes searched: /, 30000));
      assert.equal(got.nodes, want.nodes, fen);
      assert.deepEqual([...got.divide].sort(), [...want.divide].sort(), fen);
    }
    e.send('quit');
    assert.equal((await e.waitExit()).code, 0);
  } finally {
    await sf.quit();
    e.kill();
  }
});

// No line of play is longer than the engine's height limit: a deeper count is refused with one
// info string and no count, and the engine goes on serving commands. The deepest count allowed
// starts (and stops at once on stop).
test('go perft deeper than the height limit is refused with an info string, never a crash', async () => {
  const e = await Engine.start();
  try {
    e.send('position startpos');
    for (const depth of ['256', '3000', '8000', '12000', '100000', '99999999999']) {
      e.send(`go perft ${depth}`);
      const [line, ...rest] = await e.sync();
      assert.match(line, /^info string perft \d+ refused: the deepest count is perft 255$/, depth);
      assert.deepEqual(rest, [], depth);
    }
    e.send('go perft 255');
    e.send('stop');
    assert.match((await e.sync())[0] ?? '', /^info string perft 255 stopped after 0 of 20 root moves: \d+ nodes counted$/);
    e.send('go perft 1');
    assert.equal((await e.readUntil(/^Nodes searched: /)).at(-1), 'Nodes searched: 20');
    e.send('quit');
    assert.equal((await e.waitExit()).code, 0);
  } finally {
    e.kill();
  }
});

// A long count serves the commands that arrive while it runs, as a search does: isready at
// once, stop ends it with the root moves finished so far and no total, quit ends the process;
// the commands that would change its position are refused until it has ended. (perft 9 from the
// start takes minutes.) The bound is far above a poll (well under a millisecond) and far below
// the minutes the count takes.
const PROMPT_MS = 1000 * SLOW;

async function timed(e, line, pattern) {
  const t0 = performance.now();
  e.send(line);
  const lines = await e.readUntil(pattern, PROMPT_MS);
  return { lines, ms: performance.now() - t0 };
}

test('go perft 9 answers isready, refuses position and stops on stop', async () => {
  const e = await Engine.start();
  try {
    e.send('position startpos');
    e.send('go perft 9');
    await new Promise((r) => setTimeout(r, 200));
    const ready = await timed(e, 'isready', 'readyok');
    assert.deepEqual(ready.lines, ['readyok']);
    assert.ok(ready.ms < PROMPT_MS, `isready answered after ${ready.ms} ms`);
    e.send(`position fen ${KIWIPETE}`);  // refused: the count is running
    const stop = await timed(e, 'stop', /^info string perft 9 stopped /);
    assert.match(stop.lines.at(-1), /^info string perft 9 stopped after \d+ of 20 root moves: \d+ nodes counted$/);
    assert.ok(stop.lines.slice(0, -1).every((l) => /^[a-h][1-8][a-h][1-8]: \d+$/.test(l)), stop.lines.join('\n'));
    assert.ok(stop.ms < PROMPT_MS, `stopped after ${stop.ms} ms`);
    // Still the start position; a second stop does nothing.
    e.send('stop');
    e.send('go perft 2');
    assert.equal((await e.readUntil(/^Nodes searched: /)).at(-1), 'Nodes searched: 400');
    assert.deepEqual(await e.sync(), []);
    e.send('quit');
    assert.equal((await e.waitExit()).code, 0);
  } finally {
    e.kill();
  }
});

test('quit during go perft 9 ends the process at once', async () => {
  const e = await Engine.start();
  try {
    e.send('position startpos');
    e.send('go perft 9');
    await new Promise((r) => setTimeout(r, 200));
    const t0 = performance.now();
    e.send('quit');
    assert.equal((await e.waitExit(PROMPT_MS)).code, 0);
    const ms = performance.now() - t0;
    assert.ok(ms < PROMPT_MS, `exited after ${ms} ms`);
    assert.ok(!e.all.some((l) => l.startsWith('Nodes searched')));
  } finally {
    e.kill();
  }
});
