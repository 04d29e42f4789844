// Positions from random games played by chess.js, a rules library written elsewhere, are set
// up by `osprel-tool key` and written back: placement, side, castling rights and clock must come
// back unchanged, an en-passant square that chess.js can use must be kept, and no position that
// arises in a legal game may be refused.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { Chess } from 'chess.js';

const TOOL =
  process.env.OSPREL_TOOL || new URL('../../build/osprel-tool', import.meta.url).pathname;

// A small deterministic generator, so a failure can be replayed.
function rng(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

function report(fen) {
  const run = spawnSync(TOOL, ['key', fen], { encoding: 'utf8', timeout: 10000 });
  assert.equal(run.status, 0, `osprel-tool key refused ${fen}: ${run.stderr}`);
  const lines = run.stdout.trimEnd().split('\n');
  const fenLine = lines.find((l) => l.startsWith('fen '));
  const material = {};
  for (const l of lines) {
    const m = /^(white|black) material (\d+)$/.exec(l);
    if (m) material[m[1]] = Number(m[2]);
  }
  assert.match(lines.at(-1), /^key [0-9A-F]{16} pawn [0-9A-F]{16} material [0-9A-F]{16}$/);
  return { fen: fenLine.slice(4), material };
}

const Values = { p: 100, n: 325, b: 325, r: 500, q: 1000, k: 0 };

function materialOf(chess, colour) {
  let sum = 0;
  for (const row of chess.board()) {
    for (const sq of row) if (sq && sq.color === colour) sum += Values[sq.type];
  }
  return sum;
}

test('positions of random games survive the round trip', () => {
  const random = rng(20261220);
  let positions = 0;
  let withEnPassant = 0;
  for (let game = 0; game < 12; game++) {
    const chess = new Chess();
    for (let ply = 0; ply < 160 && !chess.isGameOver(); ply++) {
      const moves = chess.moves();
      const last = chess.move(moves[Math.floor(random() * moves.length)]);
      // Every few plies, and always right after a double pawn step.
      const doubleStep = last.piece === 'p' && Math.abs(Number(last.from[1]) - Number(last.to[1])) === 2;
      if (!doubleStep && ply % 7 !== 0) continue;
      const fen = chess.fen();
      const ours = report(fen);
      const [place, side, castle, ep, clock] = fen.split(' ');
      const [oPlace, oSide, oCastle, oEp, oClock, oMove] = ours.fen.split(' ');
      assert.equal(oPlace, place, fen);
      assert.equal(oSide, side, fen);
      assert.equal(oCastle, castle, fen);
      assert.equal(oClock, clock, fen);
      assert.equal(oMove, '1', fen);
      // chess.js writes the square only when a legal capture there exists; the engine keeps it
      // whenever a pawn stands ready beside the double-stepped one, which includes those cases.
      if (ep !== '-') {
        assert.equal(oEp, ep, fen);
        withEnPassant++;
      }
      assert.equal(ours.material.white, materialOf(chess, 'w'), fen);
      assert.equal(ours.material.black, materialOf(chess, 'b'), fen);
      positions++;
    }
  }
  assert.ok(positions > 200, `only ${positions} positions checked`);
  assert.ok(withEnPassant > 0, 'no position with a usable en-passant square came up');
});
