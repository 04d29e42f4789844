// The lines of whole searches, checked line by line against the formats a GUI parses: the
// iteration lines, the ranked lines with their scores and bounds, the current root move, the
// clock and hashfull lines, the final report and bestmove with its ponder move. Every move shown
// is replayed with the rules library.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Chess } from 'chess.js';
import { Engine } from './engine.mjs';
import { checkSearch, searchLines } from './output.mjs';

const START = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
const MIDDLEGAME = 'r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8';
// Black's only move is Kg8, and Ra8 mates: black is mated in one.
const MATED_IN_ONE = '7k/8/6K1/8/8/8/8/R7 b - - 0 1';
// Black's only move is Ka7; Ra1 mates.
const ONE_MOVE = 'k7/2K5/8/8/8/8/8/1R6 b - - 0 1';

async function engineAt(fen, options = []) {
  const e = await Engine.start();
  e.send('setoption name OwnBook value false');
  for (const o of options) e.send(`setoption name ${o}`);
  e.send(`position fen ${fen}`);
  return e;
}

async function finish(e) {
  e.send('quit');
  assert.equal((await e.waitExit()).code, 0);
}

// [what it shows, FEN, options, go line, MultiPV, check of the result]
const searches = [
  ['the start position', START, [], 'go depth 6', 1, (r) => assert.equal(r.lastSummary.depth, 6)],
  ['a middlegame', MIDDLEGAME, [], 'go depth 8', 1, (r) => assert.equal(r.lastSummary.depth, 8)],
  ['promotions in the line', 'r6k/1P6/8/8/8/8/8/4K3 w - - 0 1', [], 'go depth 6', 1,
    (r) => assert.match(r.multipv.at(-1)[0], / pv b7a8q/)],
  ['castling in the line', 'r3k2r/pppq1ppp/8/8/8/8/PPPQ1PPP/R3K2R w KQkq - 0 1', [], 'go depth 5', 1,
    () => {}],
  ['a mate in two', '7k/8/8/8/8/8/R7/1R4K1 w - - 0 1', [], 'go depth 4', 1,
    (r) => assert.match(r.multipv.at(-1)[0], / score mate 2 .* pv \S+ \S+ \S+$/)],
  // A single legal move: the search ends after depth 4 and the mated side sees a negative mate.
  ['the mated side', MATED_IN_ONE, [], 'go depth 20', 1, (r) => {
    assert.equal(r.lastSummary.depth, 4);
    assert.match(r.multipv.at(-1)[0], / score mate -1 time \d+ nodes \d+ pv h8g8 a1a8$/);
    assert.equal(`${r.best} ${r.ponder}`, 'h8g8 a1a8');
  }],
  ['three ranked lines', START, ['MultiPV value 3'], 'go depth 5', 3, (r) => {
    const last = r.multipv.at(-1);
    assert.ok(last.every((l) => / depth 5 /.test(l)), last.join('\n'));
  }],
  ['ten ranked lines', MIDDLEGAME, ['MultiPV value 10'], 'go depth 4', 10, () => {}],
  ['more lines than moves', '7k/8/8/8/8/8/8/K6R b - - 0 1', ['MultiPV value 5'], 'go depth 4', 5,
    (r) => assert.equal(r.multipv.at(-1).length, 2)],
  ['the checkmated side', 'rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3', [],
    'go depth 5', 1, () => {}],
];

for (const [what, fen, options, go, multipv, check] of searches) {
  test(`${go} in ${what}: every line in its format, every move legal`, async () => {
    const e = await engineAt(fen, options);
    try {
      const lines = await searchLines(e, go, 30000);
      check(checkSearch(fen, lines, { multipv }));
      await finish(e);
    } finally {
      e.kill();
    }
  });
}

test('a long search shows the clock, hashfull and current move lines after the first second', async () => {
  const e = await engineAt(MIDDLEGAME);
  try {
    e.send('go infinite');
    // A root move can take seconds on a busy machine: wait for both kinds of line to come.
    const before = [];
    while (!before.some((l) => l.startsWith('info currmove ')) || !before.some((l) => l.startsWith('info hashfull '))) {
      before.push(await e.nextLine(30000));
    }
    e.send('stop');
    const lines = [...before, ...(await e.readUntil(/^bestmove /, 10000))];
    const r = checkSearch(MIDDLEGAME, lines);
    assert.ok(r.clocks.length >= 1, `clock lines at ${r.clocks}`);  // at most one a second: checkSearch
    assert.ok(r.currmoves.length > 0);
    assert.ok(r.final.time >= 1000, `the report shows the time spent: ${r.final.time}`);
    assert.ok(r.final.nps > 0);
    await finish(e);
  } finally {
    e.kill();
  }
});

test('a ponder search ending by itself reports bestmove with its ponder move on ponderhit', async () => {
  const e = await engineAt(ONE_MOVE);
  try {
    e.send('go ponder');
    await e.readUntil(/^info depth 63 seldepth /, 10000);  // the whole search is done
    await e.expectSilence(300);
    e.send('ponderhit');
    const lines = await e.readUntil(/^bestmove /);
    assert.equal(lines.length, 3, lines.join('\n'));
    assert.match(lines[0], /^info time \d+ nodes \d+ nps \d+ cpuload \d+$/);
    assert.match(lines[1], /^info hashfull \d+$/);
    assert.equal(lines[2], 'bestmove a8a7 ponder b1a1');
    await finish(e);
  } finally {
    e.kill();
  }
});
