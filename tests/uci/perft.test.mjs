// go perft N over the protocol prints what Stockfish's go perft prints: each root move with its
// count, a blank line and the total; the counts are Stockfish's own, position by position.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Engine } from './engine.mjs';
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
