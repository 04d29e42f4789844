// The words of the go command as a GUI sends them, and the odd forms it may send: each row shows
// its effect through the depth the search reaches, whether it waits for stop, or how long it
// takes; a word missing its value at the end of the line ends the engine.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Chess } from 'chess.js';  // eslint-disable-line no-unused-vars (checkSearch replays with it)
import { Engine, runWithInput, BANNER, SLOW } from './engine.mjs';
import { checkSearch, searchLines } from './output.mjs';

const WHITE = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
const BLACK = 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1';
const MIDDLEGAME = 'r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8';
// The rook takes the queen; a2a3 is the only move a searchmoves list names below.
const HANGING = 'k7/8/8/3q4/8/8/P6P/K2R4 w - - 0 1';

async function engineAt(fen) {
  const e = await Engine.start();
  e.send('setoption name OwnBook value false');
  e.send(`position fen ${fen}`);
  return e;
}

// [go line, position, expected: { depth } the search ends by itself after that iteration,
//  { held } it waits for stop, { best } the move it must find]
const rows = [
  ['go depth 3', WHITE, { depth: 3 }],
  ['go depth 0', WHITE, { depth: 1 }],
  ['go depth 4 depth 2', WHITE, { depth: 2 }],          // a repeated word: the last one counts
  ['go depth x', WHITE, { depth: 1 }],                  // not a number: 0
  ['go depth 2x', WHITE, { depth: 2 }],                 // the digits it starts with
  ['go depth infinite', WHITE, { depth: 1 }],           // a value is the next word, whatever it is
  ['go depth depth', WHITE, { depth: 1 }],
  ['go foo depth 2 bar 17', WHITE, { depth: 2 }],       // unknown words are skipped
  ['go Depth 1 DEPTH 1 depth 2', WHITE, { depth: 2 }],  // words are case-sensitive
  ['go    depth     2   ', WHITE, { depth: 2 }],
  ['go depth -1 depth 2', WHITE, { depth: 2 }],
  ['go mate 2', WHITE, { depth: 3 }],                   // 2n - 1 plies
  ['go mate 0', WHITE, { depth: 1 }],
  ['go mate 3 depth 2', WHITE, { depth: 2 }],           // depth wins over mate
  // A node limit ends the search like a depth limit: never before the first iteration.
  ['go nodes 1 depth 3', MIDDLEGAME, { depth: 1 }],
  ['go nodes 0 depth 3', MIDDLEGAME, { depth: 3 }],     // 0 is no limit
  ['go nodes 99999999999999999999 depth 2', WHITE, { depth: 2 }],
  // The list ends at the next go word; a list of one move is searched to depth 4, as a position
  // with a single legal move is.
  ['go depth 3 searchmoves a2a3', HANGING, { depth: 4, best: 'a2a3' }],
  ['go searchmoves a2a3 h2h3 depth 2', HANGING, { depth: 2 }],
  // Each word that takes a value takes exactly the next word: here the word "depth".
  ['go btime depth depth 2 wtime 600000', WHITE, { depth: 2 }],
  ['go wtime depth depth 2 btime 600000', BLACK, { depth: 2 }],
  ['go winc depth depth 2 wtime 600000', WHITE, { depth: 2 }],
  ['go binc depth depth 2 btime 600000', BLACK, { depth: 2 }],
  ['go movestogo depth depth 2', WHITE, { depth: 2 }],
  ['go mate depth depth 2', WHITE, { depth: 2 }],
  ['go nodes depth depth 2', WHITE, { depth: 2 }],
  // The engine reads its own clock: a clock of a few hundredths of a second leaves time for one
  // iteration.
  ['go wtime 40 btime 600000 depth 6', WHITE, { depth: 1 }],
  ['go wtime 600000 btime 40 depth 6', BLACK, { depth: 1 }],
  ['go wtime 600000 btime 40 depth 3', WHITE, { depth: 3 }],
  ['go wtime 40 btime 600000 depth 3', BLACK, { depth: 3 }],
  ['go wtime 0 winc 600000 depth 6', WHITE, { depth: 1 }],  // an increment is no clock
  ['go wtime 40 movestogo 1 depth 6', WHITE, { depth: 1 }],
  ['go wtime 99999999999 depth 2', WHITE, { depth: 2 }],
  ['go movetime 0 depth 6', WHITE, { depth: 1 }],
  ['go movetime abc depth 6', WHITE, { depth: 1 }],
  ['go movetime 99999999999 depth 2', WHITE, { depth: 2 }],
  // A timed line without a usable time for the side to move is an empty clock, said in an info
  // string: only the opponent's clock, a negative clock or move time, only increments.
  ['go btime 5000', WHITE, { depth: 1, noClock: true }],
  ['go wtime 5000', BLACK, { depth: 1, noClock: true }],
  ['go wtime -1 btime -1', WHITE, { depth: 1, noClock: true }],
  ['go wtime -1 depth 2', WHITE, { depth: 1, noClock: true }],
  ['go movetime -5', WHITE, { depth: 1, noClock: true }],
  ['go movetime -5 depth 2', WHITE, { depth: 1, noClock: true }],
  ['go winc 100 binc 100', BLACK, { depth: 1, noClock: true }],
  ['go wtime -1 btime 40', BLACK, { depth: 1 }],  // black's own clock is there, if short
  // ponder and infinite hold the search, whatever limits come with them.
  ['go infinite', WHITE, { held: true }],
  ['go ponder', WHITE, { held: true }],
  ['go infinite depth 1', WHITE, { held: true }],
  ['go depth 1 ponder', WHITE, { held: true }],
  ['go ponder wtime 500 btime 500', WHITE, { held: true }],
  ['go infinite movetime 100', WHITE, { held: true }],
  ['go   ', WHITE, { held: true }],  // no limits at all: it searches until stopped
];

for (const [go, fen, want] of rows) {
  test(`${JSON.stringify(go)} ${want.held ? 'waits for stop' : `ends after depth ${want.depth}`}`, async () => {
    const e = await engineAt(fen);
    try {
      let lines;
      if (want.held) {
        e.send(go);
        const before = await e.readUntil('info depth 4', 20000);
        await new Promise((r) => setTimeout(r, 300));
        assert.ok(!e.lines.some((l) => l.startsWith('bestmove')), 'the search did not wait');
        e.send('stop');
        lines = [...before, ...(await e.readUntil(/^bestmove /, 10000))];
      } else {
        lines = await searchLines(e, go, 30000);
      }
      const notes = lines.filter((l) => l.startsWith('info string'));
      lines = lines.filter((l) => !l.startsWith('info string'));
      assert.deepEqual(notes, want.noClock
        ? ['info string no time on the clock of the side to move: searching as with 0 ms left'] : []);
      const r = checkSearch(fen, lines);
      if (want.depth) {
        assert.equal(r.lastSummary.depth, want.depth, lines.join('\n'));
        assert.equal(r.depths.at(-1), want.depth, 'no iteration was started after the last one');
      }
      if (want.best) assert.equal(r.best, want.best);
      await e.expectSilence(200);
      e.send('quit');
      assert.equal((await e.waitExit()).code, 0);
    } finally {
      e.kill();
    }
  });
}

test('go movetime returns once the move time is used, within a poll and a margin', async () => {
  const e = await engineAt(MIDDLEGAME);
  try {
    for (const [go, ms] of [['go movetime 400', 400], ['go depth 60 movetime 700', 700]]) {
      const t0 = Date.now();
      const r = checkSearch(MIDDLEGAME, await searchLines(e, go, 10000));
      const wall = Date.now() - t0;
      // The engine's own clock says it used the whole move time ...
      assert.ok(r.final.time >= ms, `${go}: reported ${r.final.time} ms`);
      // ... and it answered well inside the hard limit plus a poll.
      assert.ok(wall < ms + 2500, `${go}: bestmove after ${wall} ms`);
    }
    e.send('quit');
    assert.equal((await e.waitExit()).code, 0);
  } finally {
    e.kill();
  }
});

test('go nodes N ends within N + 1,024 nodes, alone and beside a clock and a depth', async () => {
  const e = await engineAt(MIDDLEGAME);
  try {
    for (const [go, n] of [['go nodes 5000', 5000], ['go nodes 200000', 200000],
      ['go wtime 600000 btime 600000 nodes 60000', 60000], ['go nodes 30000 depth 40', 30000]]) {
      e.send('ucinewgame');
      const r = checkSearch(MIDDLEGAME, await searchLines(e, go, 20000));
      assert.ok(r.final.nodes >= n && r.final.nodes <= n + 1024, `${go}: ${r.final.nodes} nodes`);
    }
    // With a helper thread the limit is on both threads' nodes together, and each thread stops
    // within its own poll period of it (1,024 nodes), however long the scheduler keeps the main
    // thread waiting on a busy machine.
    e.send('setoption name Threads value 2');
    const r = checkSearch(MIDDLEGAME, await searchLines(e, 'go nodes 300000', 20000));
    assert.ok(r.final.nodes >= 300000 && r.final.nodes <= 300000 + 2 * 1024, `${r.final.nodes} nodes`);
    e.send('quit');
    assert.equal((await e.waitExit()).code, 0);
  } finally {
    e.kill();
  }
});

// Every move a search line or its bestmove names at the root.
function rootMoves(lines) {
  const out = new Set();
  for (const l of lines) {
    const m = /^info multipv \d+ .* pv (\S+)/.exec(l) ?? /^bestmove (\S+)/.exec(l) ??
      /^info currmove (\S+)/.exec(l);
    if (m) out.add(m[1]);
  }
  return out;
}

test('go searchmoves: only the legal moves listed are searched, shown and played', async () => {
  // [go line, MultiPV, the moves it may show, an info string expected]
  const cases = [
    ['go depth 5 searchmoves a2a3 h2h3', 1, ['a2a3', 'h2h3'], false],
    ['go searchmoves a2a3 h2h3 depth 5', 3, ['a2a3', 'h2h3'], false],  // MultiPV counts in the list
    ['go searchmoves h2h3 d1d9 a2a4 e1e2 a2a3 h2h3 depth 5', 1, ['a2a3', 'h2h3'], false],
    ['go searchmoves e2e4 d1d9 x depth 3', 1, null, true],  // none legal: every move
  ];
  for (const [go, multipv, allowed, none] of cases) {
    const e = await engineAt(HANGING);
    try {
      e.send(`setoption name MultiPV value ${multipv}`);
      const all = await searchLines(e, go, 20000);
      const info = all.filter((l) => l.startsWith('info string'));
      const lines = all.filter((l) => !l.startsWith('info string'));
      const shown = Math.min(multipv, allowed ? allowed.length : 99);
      const r = checkSearch(HANGING, lines, { multipv: shown });
      if (allowed) {
        for (const m of rootMoves(lines)) assert.ok(allowed.includes(m), `${go}: ${m} shown\n${all.join('\n')}`);
        assert.equal(r.multipv.at(-1).length, shown);
        assert.equal(info.length, 0);
      } else {
        assert.equal(r.best, 'd1d5');
        assert.deepEqual(info, ['info string no move of searchmoves is legal here: searching every move']);
      }
      e.send('quit');
      assert.equal((await e.waitExit()).code, 0);
    } finally {
      e.kill();
    }
  }
});

test('Move Overhead 500 with 2 s on the clock searches within the limits of a 1.5 s clock', async () => {
  // 1.5 s: hard limit half of 1.5 * 0.95 - 0.3 = 1.125 s, all of it with one move to go.
  const e = await engineAt(MIDDLEGAME);
  try {
    e.send('setoption name Move Overhead value 500');
    for (const [go, hardMs] of [['go wtime 2000 btime 2000', 562.5], ['go wtime 2000 btime 2000 movestogo 1', 1125]]) {
      const t0 = Date.now();
      const r = checkSearch(MIDDLEGAME, await searchLines(e, go, 10000));
      const wall = Date.now() - t0;
      // A poll of 10,000 nodes past the limit: some 10 ms here, longer on a checked build.
      assert.ok(r.final.time <= hardMs + 30 * SLOW, `${go}: reported ${r.final.time} ms`);
      assert.ok(wall < hardMs + 1000, `${go}: bestmove after ${wall} ms`);
    }
    e.send('quit');
    assert.equal((await e.waitExit()).code, 0);
  } finally {
    e.kill();
  }
});

test('a low clock with a large increment spends most of the increment, within the clock', async () => {
  // 1 s left, 2 s back with the move: the clock rule gives 0.65 s, the increment rule 0.95 s.
  const e = await engineAt(MIDDLEGAME);
  try {
    const t0 = Date.now();
    const r = checkSearch(MIDDLEGAME, await searchLines(e, 'go wtime 1000 btime 1000 winc 2000 binc 2000', 10000));
    const wall = Date.now() - t0;
    assert.ok(r.final.time >= 100 && r.final.time <= 950 + 30 * SLOW, `reported ${r.final.time} ms`);
    assert.ok(r.lastSummary.depth >= 4, `depth ${r.lastSummary.depth}`);
    assert.ok(wall < 1000 + 500, `bestmove after ${wall} ms`);
    e.send('quit');
    assert.equal((await e.waitExit()).code, 0);
  } finally {
    e.kill();
  }
});

test('a game clock: black with a minute each plays within its hard limit of 28 s', async () => {
  // Soft limit 56 s / 30 = 1.87 s, hard limit 28 s. No stop rule can end the search before a
  // fifth of the soft limit.
  const e = await engineAt(BLACK);
  try {
    const t0 = Date.now();
    const r = checkSearch(BLACK, await searchLines(e, 'go wtime 60000 btime 60000', 40000));
    const wall = Date.now() - t0;
    assert.ok(r.final.time >= 373, `reported ${r.final.time} ms`);
    assert.ok(wall < 28000 + 2500, `bestmove after ${wall} ms`);
    e.send('quit');
    assert.equal((await e.waitExit()).code, 0);
  } finally {
    e.kill();
  }
});

test('a go line of 65,535 characters is read whole', async () => {
  const go = 'go  ' + 'x '.repeat(32762) + 'depth 2';
  assert.equal(go.length, 65535);
  const e = await engineAt(WHITE);
  try {
    const r = checkSearch(WHITE, await searchLines(e, go));
    assert.equal(r.lastSummary.depth, 2);
    e.send('quit');
    assert.equal((await e.waitExit()).code, 0);
  } finally {
    e.kill();
  }
});

// A word that takes a value as the last word of the line ends the engine, before any search.
const missing = [
  'go wtime', 'go btime', 'go winc', 'go binc', 'go movestogo', 'go depth', 'go mate', 'go nodes',
  'go movetime', 'go depth 3 wtime', 'go infinite movetime', 'go ponder depth', 'go wtime   ',
  'go searchmoves e2e4 depth', 'go depth depth depth', 'go wtime 1000 btime 1000 winc', 'go perft',
];

for (const go of missing) {
  test(`${JSON.stringify(go)} ends the engine with "parse_go(): missing argument"`, async () => {
    const r = await runWithInput(`setoption name OwnBook value false\nposition startpos\n${go}\nisready\n`);
    assert.equal(r.code, 1);
    assert.equal(r.stderr, 'parse_go(): missing argument\n');
    assert.deepEqual(r.lines, [BANNER]);
  });
}

test('a word that only looks like a go word is not one', async () => {
  // "godepth" is no command, nor is "go" without white space after it.
  const r = await runWithInput('godepth 1\ngo\ngo\rdepth 1\nisready\nquit\n');
  assert.equal(r.code, 0);
  assert.deepEqual(r.lines, [BANNER, 'readyok']);
});
