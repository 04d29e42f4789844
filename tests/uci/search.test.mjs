// The go command over the protocol: what a search prints, when bestmove comes, and the commands
// the engine serves while it thinks.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Chess } from 'chess.js';
import { Engine, OPTION_LINES } from './engine.mjs';
import { checkSearch } from './output.mjs';

const START = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
// White is mated (the fool's mate) and white is stalemated.
const MATED = 'rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3';
const STALEMATE = '7k/5Q2/6K1/8/8/8/8/8 b - - 0 1';

function isLegal(fen, uci) {
  const chess = new Chess(fen);
  return chess.moves({ verbose: true }).some((m) => m.from + m.to + (m.promotion || '') === uci);
}

// Starts an engine without its book, in the given position.
async function engineAt(fen, options = []) {
  const e = await Engine.start();
  e.send('setoption name OwnBook value false');
  for (const o of options) e.send(o);
  e.send(fen === START ? 'position startpos' : `position fen ${fen}`);
  return e;
}

async function finish(e) {
  e.send('quit');
  const { code } = await e.waitExit();
  assert.equal(code, 0);
}

const MULTIPV = /^info multipv (\d+) depth (\d+) seldepth (\d+) score (cp|mate) (-?\d+)( upperbound| lowerbound)? time (\d+) nodes (\d+) pv (.*)$/;
const SUMMARY = /^info depth (\d+) seldepth (\d+) time (\d+) nodes (\d+) nps (\d+)$/;
const FINAL = /^info time (\d+) nodes (\d+) nps (\d+) cpuload (\d+)$/;
const HASHFULL = /^info hashfull (\d+)$/;

test('go depth 1: info depth 1, the multipv line, the depth summary, the report, bestmove', async () => {
  const e = await engineAt(START);
  try {
    e.send('go depth 1');
    const lines = await e.readUntil(/^bestmove /);
    // info depth 1, then one multipv line for every new best move, the depth summary, the
    // final report.
    const n = lines.length;
    assert.equal(lines[0], 'info depth 1');
    assert.ok(n >= 6, lines.join('\n'));
    for (const l of lines.slice(1, n - 4)) {
      assert.match(l, MULTIPV);
      assert.deepEqual(MULTIPV.exec(l).slice(1, 3), ['1', '1']);
    }
    const m = MULTIPV.exec(lines[n - 5]);
    assert.match(lines[n - 4], SUMMARY);
    assert.equal(SUMMARY.exec(lines[n - 4])[1], '1');
    assert.match(lines[n - 3], FINAL);
    assert.match(lines[n - 2], HASHFULL);
    const best = lines[n - 1].split(' ');
    assert.ok(isLegal(START, best[1]), lines[5]);
    // The bestmove is the first move of the line printed, the ponder move its second if any.
    const pv = m[9].split(' ');
    assert.equal(best[1], pv[0]);
    if (best.length > 2) {
      assert.equal(best[2], 'ponder');
      assert.equal(best[3], pv[1]);
    }
    await e.expectSilence(200);
    await finish(e);
  } finally {
    e.kill();
  }
});

test('go infinite then stop: the final info lines and exactly one bestmove', async () => {
  const e = await engineAt(START);
  try {
    e.send('go infinite');
    await e.readUntil('info depth 3', 10000);
    e.send('stop');
    const lines = await e.readUntil(/^bestmove /, 10000);
    const n = lines.length;
    assert.match(lines[n - 3], FINAL);
    assert.match(lines[n - 2], HASHFULL);
    assert.ok(isLegal(START, lines[n - 1].split(' ')[1]), lines[n - 1]);
    // A second stop finds nothing running and nothing owed.
    e.send('stop');
    await e.expectSilence(500);
    e.send('isready');
    await e.expectLine('readyok');
    await finish(e);
  } finally {
    e.kill();
  }
});

test('isready and uci during a search are answered at once and the search goes on', async () => {
  const e = await engineAt(START);
  try {
    e.send('go infinite');
    await e.readUntil('info depth 2', 10000);
    e.send('isready');
    await e.readUntil('readyok', 2000);
    e.send('uci');
    const answer = await e.readUntil('uciok', 2000);
    assert.equal(answer.filter((l) => l.startsWith('option name ')).length, OPTION_LINES.length);
    // Commands that would disturb the search are refused while it runs.
    e.send('setoption name MultiPV value 4');
    e.send('go depth 1');
    e.send('ucinewgame');
    e.send('stop');
    const lines = await e.readUntil(/^bestmove /, 10000);
    assert.ok(!lines.some((l) => /^info multipv [2-4] /.test(l)), lines.join('\n'));
    await e.expectSilence(500);
    await finish(e);
  } finally {
    e.kill();
  }
});

test('quit during a search exits 0 without a bestmove', async () => {
  const e = await engineAt(START);
  try {
    e.send('go infinite');
    await e.readUntil('info depth 2', 10000);
    e.send('quit');
    const { code } = await e.waitExit();
    assert.equal(code, 0);
    assert.ok(!e.all.some((l) => l.startsWith('bestmove')));
  } finally {
    e.kill();
  }
});

test('the end of input during a search exits 0', async () => {
  const e = await engineAt(START);
  try {
    e.send('go infinite');
    await e.readUntil('info depth 2', 10000);
    e.close();
    const { code } = await e.waitExit();
    assert.equal(code, 0);
  } finally {
    e.kill();
  }
});

test('go ponder waits for ponderhit, then finishes under its clock', async () => {
  const e = await engineAt(START);
  try {
    e.send('go ponder wtime 2000 btime 2000');
    // With under two seconds on the clock the limits are long past, yet no bestmove comes.
    await new Promise((r) => setTimeout(r, 1500));
    assert.ok(!e.all.some((l) => l.startsWith('bestmove')));
    e.send('ponderhit');
    const lines = await e.readUntil(/^bestmove /, 5000);
    assert.ok(isLegal(START, lines[lines.length - 1].split(' ')[1]));
    e.send('ponderhit');  // nothing running, nothing owed
    await e.expectSilence(300);
    await finish(e);
  } finally {
    e.kill();
  }
});

test('go movetime 1000 returns after about a second', async () => {
  const e = await engineAt(START);
  try {
    const t0 = Date.now();
    e.send('go movetime 1000');
    await e.readUntil(/^bestmove /, 10000);
    const ms = Date.now() - t0;
    // The hard limit is checked every 10,000 nodes: one poll is well under the slack here.
    assert.ok(ms >= 950, `returned after ${ms} ms`);
    assert.ok(ms < 3000, `returned after ${ms} ms`);
    await finish(e);
  } finally {
    e.kill();
  }
});

for (const [name, fen] of [['mated', MATED], ['stalemated', STALEMATE]]) {
  test(`the ${name} side answers bestmove (none) after the game's result`, async () => {
    const e = await engineAt(fen);
    try {
      e.send('go depth 5');
      const lines = await e.readUntil(/^bestmove /);
      checkSearch(fen, lines);
      assert.equal(lines[lines.length - 1], 'bestmove (none)');
      assert.equal(lines[0], name === 'mated' ? 'info depth 0 score mate 0' : 'info depth 0 score cp 0');
      await finish(e);
    } finally {
      e.kill();
    }
  });
}

test('a ponder search that ends at once owes its bestmove until ponderhit', async () => {
  const e = await engineAt(MATED);
  try {
    e.send('go ponder');
    await e.expectLine('info depth 0 score mate 0');  // the result is known at once ...
    await e.expectSilence(500);                       // ... but the report waits
    e.send('go depth 1');           // ignored while the report is owed
    e.send('position startpos');    // ignored too
    e.send('isready');
    await e.expectLine('readyok');
    e.send('ponderhit');
    const lines = await e.readUntil(/^bestmove /);
    assert.equal(lines[lines.length - 1], 'bestmove (none)');
    await finish(e);
  } finally {
    e.kill();
  }
});

test('MultiPV 3 prints three ranked lines per depth', async () => {
  const e = await engineAt(START, ['setoption name MultiPV value 3']);
  try {
    e.send('go depth 4');
    const lines = await e.readUntil(/^bestmove /, 20000);
    const last = lines.filter((l) => MULTIPV.test(l)).map((l) => MULTIPV.exec(l))
      .filter((m) => m[2] === '4');
    assert.ok(last.length >= 3, lines.join('\n'));
    const final = last.slice(-3);
    assert.deepEqual(final.map((m) => m[1]), ['1', '2', '3']);
    const firstMoves = final.map((m) => m[9].split(' ')[0]);
    assert.equal(new Set(firstMoves).size, 3, 'three different first moves');
    for (const mv of firstMoves) assert.ok(isLegal(START, mv), mv);
    const scores = final.map((m) => Number(m[5]));
    assert.ok(scores[0] >= scores[1] && scores[1] >= scores[2], scores.join(' '));
    await finish(e);
  } finally {
    e.kill();
  }
});

test('MultiPV larger than the number of legal moves searches only those', async () => {
  // Black, in check, has exactly two legal moves.
  const fen = '7k/8/8/8/8/8/8/K6R b - - 0 1';
  assert.equal(new Chess(fen).moves().length, 2);
  const e = await engineAt(fen, ['setoption name MultiPV value 3']);
  try {
    e.send('go depth 3');
    const lines = await e.readUntil(/^bestmove /, 20000);
    assert.ok(lines.some((l) => /^info multipv 2 /.test(l)));
    assert.ok(!lines.some((l) => /^info multipv 3 /.test(l)));
    await finish(e);
  } finally {
    e.kill();
  }
});

test('go followed only by blanks searches until stop; a bare go is ignored', async () => {
  const e = await engineAt(START);
  try {
    e.send('go');
    await e.expectSilence(300);
    e.send('go   ');
    await e.readUntil('info depth 2', 10000);
    e.send('stop');
    await e.readUntil(/^bestmove /, 10000);
    await finish(e);
  } finally {
    e.kill();
  }
});

test('a mate in one is found and shown as a mate score', async () => {
  const fen = '6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1';  // Rd8 is mate in one
  const e = await engineAt(fen);
  try {
    e.send('go depth 3');
    const lines = await e.readUntil(/^bestmove /, 20000);
    assert.equal(lines[lines.length - 1].split(' ')[1], 'd1d8');
    assert.ok(lines.some((l) => /score mate 1 /.test(l)), lines.join('\n'));
    await finish(e);
  } finally {
    e.kill();
  }
});

test('go wtime (without its value) ends the engine with the missing-argument message', async () => {
  const e = await engineAt(START);
  try {
    e.send('go wtime');
    const { code } = await e.waitExit();
    assert.equal(code, 1);
    assert.equal(e.stderr, 'parse_go(): missing argument\n');
  } finally {
    e.kill();
  }
});
