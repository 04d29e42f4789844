// UCI_ShowWDL: every score line carries "wdl W D L" after the score, the three permille summing
// to 1000 (checkSearch asserts the sum), and the win share rises with the score.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Chess } from 'chess.js';  // eslint-disable-line no-unused-vars (checkSearch replays with it)
import { Engine } from './engine.mjs';
import { checkSearch, searchLines } from './output.mjs';

// White to move, from an even position to a won one.
const LADDER = [
  'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1',
  'rnbqkbnr/ppp1pppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1',   // a pawn up
  'r1bqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1',   // a knight up
  'rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1',   // a queen up
];

async function lastRow(e, fen, go) {
  e.send(`position fen ${fen}`);
  const lines = await searchLines(e, go);
  checkSearch(fen, lines);
  const rows = lines.filter((l) => l.startsWith('info multipv 1 '));
  return rows.at(-1);
}

test('UCI_ShowWDL shows win, draw and loss permille that rise with the score', async () => {
  const e = await Engine.start();
  try {
    e.send('setoption name OwnBook value false');
    assert.ok(!(await lastRow(e, LADDER[0], 'go depth 4')).includes(' wdl '), 'off by default');
    e.send('setoption name UCI_ShowWDL value true');
    let previous = null;
    for (const fen of LADDER) {
      const row = await lastRow(e, fen, 'go depth 6');
      const m = /score cp (-?\d+) wdl (\d+) (\d+) (\d+) /.exec(row);
      assert.ok(m, row);
      const [score, w, d, l] = m.slice(1).map(Number);
      assert.equal(w + d + l, 1000, row);
      if (previous) {
        assert.ok(score > previous.score, `${row} after ${previous.row}`);
        assert.ok(w >= previous.w && l <= previous.l, `${row} after ${previous.row}`);
      }
      previous = { score, w, l, row };
    }
    assert.ok(previous.w > 900, previous.row);
    // A mate score is a certain result.
    const mate = await lastRow(e, '6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1', 'go depth 4');
    assert.match(mate, / score mate 1 wdl 1000 0 0 /);
    e.send('quit');
    assert.equal((await e.waitExit()).code, 0);
  } finally {
    e.kill();
  }
});

test('a position with no win in it shows a certain draw; a bare king never wins', async () => {
  const e = await Engine.start();
  try {
    e.send('setoption name OwnBook value false');
    e.send('setoption name UCI_ShowWDL value true');
    for (const fen of [
      '4k3/8/8/8/8/8/8/4K3 w - - 0 1',          // K v K
      '4k3/8/8/8/8/8/2B5/4K3 w - - 0 1',        // K+B v K
      '4k3/8/8/8/8/8/2N5/4K3 b - - 0 1',        // K+N v K
      '4k3/8/2b5/8/8/8/2B5/4K3 w - - 0 1',      // K+B v K+B, both on light squares
      '8/8/8/4k3/8/4P3/8/4K3 b - - 0 1',        // a king and pawn ending the lone king holds
    ]) {
      assert.match(await lastRow(e, fen, 'go depth 8'), / wdl 0 1000 0 /, fen);
    }
    // A lone king against king and pawns: its side never wins, to move or not.
    const lone = await lastRow(e, '4k3/8/8/8/8/8/PP6/4K3 b - - 0 1', 'go depth 6');
    assert.match(lone, / wdl 0 \d+ \d+ /, lone);
    e.send('quit');
    assert.equal((await e.waitExit()).code, 0);
  } finally {
    e.kill();
  }
});
