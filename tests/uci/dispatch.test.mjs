// Every command of the protocol in the three states a GUI meets: idle, while a search runs, and
// while the bestmove of a ponder or infinite search that has ended on its own is still owed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Chess } from 'chess.js';
import { Engine, UCI_ANSWER } from './engine.mjs';
import { checkSearch, classify, searchLines } from './output.mjs';

const MIDDLEGAME = 'r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8';
// Black's only move is Ka7 and Ra1 mates: a search that completes all 63 iterations at once.
const ONE_MOVE = 'k7/2K5/8/8/8/8/8/1R6 b - - 0 1';
// White is mated: nothing to search.
const MATED = 'rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3';
// Black to move: none of its moves is a move of MIDDLEGAME or ONE_MOVE.
const OTHER = '4k3/8/8/8/8/8/4P3/4K3 b - - 0 1';

const CLOCK = /^info time \d+ nodes \d+ nps \d+ cpuload \d+$/;
const HASHFULL = /^info hashfull \d+$/;
const REPORT_ONE_MOVE = [CLOCK, HASHFULL, 'bestmove a8a7 ponder b1a1'];

// The uci answer of an engine started by engineAt(), with its book switched off.
const UCI_NO_BOOK = UCI_ANSWER.map((l) => l.replace('OwnBook type check default true', 'OwnBook type check default false'));

const isSearchLine = (l) => {
  const c = classify(l);
  return c !== null && c.kind !== 'bestmove';
};

function assertLines(got, expected) {
  const text = `got:\n${got.join('\n')}`;
  assert.equal(got.length, expected.length, text);
  expected.forEach((want, i) => {
    if (want instanceof RegExp) assert.match(got[i], want, text);
    else assert.equal(got[i], want, text);
  });
}

async function engineAt(fen) {
  const e = await Engine.start();
  e.send('setoption name OwnBook value false');
  e.send(`position fen ${fen}`);
  return e;
}

async function finish(e) {
  e.send('quit');
  assert.equal((await e.waitExit()).code, 0);
}

// Sends a command followed by isready and collects what is printed up to the readyok of that
// isready (the answer of an isready command itself is one readyok more).
async function answerOf(e, line) {
  e.send(line);
  e.send('isready');
  const wanted = line === 'isready' ? 2 : 1;
  const got = [];
  for (let seen = 0; seen < wanted;) {
    const l = await e.nextLine(10000);
    if (l === 'readyok') seen++;
    if (seen < wanted) got.push(l);
  }
  return got;
}

async function assertNoBestmoveFor(e, ms) {
  await new Promise((r) => setTimeout(r, ms));
  assert.ok(!e.lines.some((l) => l.startsWith('bestmove')), 'the search ended on its own');
}

test('idle: each command gets its answer and nothing else', async () => {
  const e = await Engine.start();
  try {
    const rows = [
      ['ucinewgame', []],  // before the tables exist: nothing to clear
      ['setoption name Hash value 8', []],
      ['debug on', []],
      ['debug off', []],
      ['isready', ['readyok']],
      ['ponderhit', []],
      ['stop', []],
      ['uci', UCI_ANSWER.map((l) => l.replace('Hash type spin default 16', 'Hash type spin default 8'))],
      ['ucinewgame', []],
      ['setoption name OwnBook value false', []],
      ['position startpos moves e2e4', []],
    ];
    for (const [line, answer] of rows) assertLines(await answerOf(e, line), answer);
    const after = new Chess();
    after.move('e4');
    checkSearch(after.fen(), await searchLines(e, 'go depth 3'));
    await finish(e);
  } finally {
    e.kill();
  }
});

// [command sent while go infinite runs, the lines it answers with ('stop' and 'quit' end the
// search)]
const whileSearching = [
  ['debug on', []],
  ['go depth 1', []],
  ['go wtime', []],  // refused before it is read: not even the missing value counts
  ['isready', ['readyok']],
  ['ponderhit', []],  // an infinite search has no limits to fall back on: it goes on
  [`position fen ${OTHER}`, []],
  ['setoption name MultiPV value 3', []],
  ['setoption name Hash value 4', []],
  ['ucinewgame', []],
  ['uci', UCI_NO_BOOK],
  ['hello', []],
];

for (const [line, answer] of whileSearching) {
  test(`while searching: ${line} is served without disturbing the search`, async () => {
    const e = await engineAt(MIDDLEGAME);
    try {
      e.send('go infinite');
      const before = await e.readUntil('info depth 2', 10000);
      const got = await answerOf(e, line);
      assertLines(got.filter((l) => !isSearchLine(l)), answer);
      await assertNoBestmoveFor(e, 300);
      e.send('stop');
      const rest = await e.readUntil(/^bestmove /, 10000);
      checkSearch(MIDDLEGAME, [...before, ...got.filter(isSearchLine), ...rest]);
      await e.expectSilence(300);  // no refused go starts a search now
      // The refused commands left the position and the options as they were.
      assertLines(await answerOf(e, 'uci'), UCI_NO_BOOK);
      checkSearch(MIDDLEGAME, await searchLines(e, 'go depth 2'));
      await finish(e);
    } finally {
      e.kill();
    }
  });
}

test('while searching: stop ends the search at once, and commands after it wait for the report', async () => {
  const e = await engineAt(MIDDLEGAME);
  try {
    e.send('go infinite');
    const before = await e.readUntil('info depth 3', 10000);
    // One write: the stop ends the search; the rest is read only once bestmove is out.
    e.send(`stop\nstop\nisready\nposition fen ${OTHER}\ngo depth 2\n`);
    const first = await e.readUntil(/^bestmove /, 10000);
    checkSearch(MIDDLEGAME, [...before, ...first]);
    await e.expectLine('readyok');
    checkSearch(OTHER, await e.readUntil(/^bestmove /, 10000));
    await e.expectSilence(300);
    await finish(e);
  } finally {
    e.kill();
  }
});

test('while searching: quit and the end of input end the engine without a bestmove', async () => {
  for (const end of ['quit', null]) {
    const e = await engineAt(MIDDLEGAME);
    try {
      e.send('go infinite');
      await e.readUntil('info depth 2', 10000);
      if (end) e.send(end);
      else e.close();
      assert.equal((await e.waitExit()).code, 0);
      assert.ok(!e.all.some((l) => l.startsWith('bestmove')));
      assert.equal(e.stderr, '');
    } finally {
      e.kill();
    }
  }
});

test('ponderhit lets a ponder or infinite search end under the limits of its go line', async () => {
  for (const go of ['go infinite depth 3', 'go ponder depth 3', 'go ponder movetime 300']) {
    const e = await engineAt(MIDDLEGAME);
    try {
      e.send(go);
      // The limit is long passed, yet the search goes on until it is released.
      const before = await e.readUntil('info depth 6', 20000);
      await assertNoBestmoveFor(e, 200);
      e.send('ponderhit');
      const rest = await e.readUntil(/^bestmove /, 10000);
      checkSearch(MIDDLEGAME, [...before, ...rest]);
      e.send('ponderhit');
      e.send('stop');
      await e.expectSilence(300);
      await finish(e);
    } finally {
      e.kill();
    }
  }
});

// [command sent while the bestmove of an ended infinite search is owed, the lines it answers with]
const whileOwed = [
  ['debug on', []],
  ['go depth 1', []],
  ['go wtime', []],
  ['isready', ['readyok']],
  ['position startpos', []],
  ['setoption name MultiPV value 3', []],
  ['ucinewgame', []],
  ['uci', UCI_NO_BOOK],
  ['stop', REPORT_ONE_MOVE],
  ['ponderhit', REPORT_ONE_MOVE],
];

for (const [line, answer] of whileOwed) {
  test(`bestmove owed: ${line} gets its answer, and exactly one report comes out`, async () => {
    const e = await engineAt(ONE_MOVE);
    try {
      e.send('go infinite');
      await e.readUntil(/^info depth 63 seldepth /, 10000);
      assertLines(await answerOf(e, line), answer);
      if (line !== 'stop' && line !== 'ponderhit') assertLines(await answerOf(e, 'stop'), REPORT_ONE_MOVE);
      // Nothing is owed any more: both release words print nothing.
      assertLines(await answerOf(e, 'stop'), []);
      assertLines(await answerOf(e, 'ponderhit'), []);
      // The refused commands left the position and the options as they were.
      assertLines(await answerOf(e, 'uci'), UCI_NO_BOOK);
      const lines = await searchLines(e, 'go depth 1');
      assert.equal(checkSearch(ONE_MOVE, lines).best, 'a8a7');
      await finish(e);
    } finally {
      e.kill();
    }
  });
}

test('bestmove owed: quit and the end of input end the engine without the report', async () => {
  for (const end of ['quit', null]) {
    const e = await engineAt(ONE_MOVE);
    try {
      e.send('go ponder');
      await e.readUntil(/^info depth 63 seldepth /, 10000);
      if (end) e.send(end);
      else e.close();
      assert.equal((await e.waitExit()).code, 0);
      assert.ok(!e.all.some((l) => l.startsWith('bestmove')));
    } finally {
      e.kill();
    }
  }
});

test('a held search that ends on its own owes its report to whichever of stop and ponderhit comes', async () => {
  for (const [fen, go, release, best] of [
    [ONE_MOVE, 'go ponder', 'stop', 'bestmove a8a7 ponder b1a1'],
    [ONE_MOVE, 'go infinite', 'ponderhit', 'bestmove a8a7 ponder b1a1'],
    [MATED, 'go infinite', 'stop', 'bestmove (none)'],
    [MATED, 'go ponder wtime 1000 btime 1000', 'ponderhit', 'bestmove (none)'],
  ]) {
    const e = await engineAt(fen);
    try {
      e.send(go);
      const search = await answerOf(e, 'isready');  // the lines of the search, then readyok
      assertLines(search.filter((l) => !isSearchLine(l)), ['readyok']);
      assertLines(await answerOf(e, release), [CLOCK, HASHFULL, best]);
      assertLines(await answerOf(e, release), []);
      await finish(e);
    } finally {
      e.kill();
    }
  }
});

test('ucinewgame clears the table when idle and is refused while a report is owed', async () => {
  // A search at fixed depth is deterministic for a given table: its node count shows whether
  // the table was cleared before it.
  const nodes = async (e) => checkSearch(MIDDLEGAME, await searchLines(e, 'go depth 6')).final.nodes;
  const run = async (owedLines) => {
    const e = await engineAt(MIDDLEGAME);
    try {
      const counts = [await nodes(e), await nodes(e)];
      e.send('ucinewgame');
      counts.push(await nodes(e));
      e.send('setoption name Hash value 16');  // re-created empty at the same size
      counts.push(await nodes(e));
      e.send('setoption name Hash value 3');   // below the minimum: only stored
      counts.push(await nodes(e));
      e.send(`position fen ${ONE_MOVE}`);
      e.send('go infinite');
      await e.readUntil(/^info depth 63 seldepth /, 10000);
      for (const l of owedLines) e.send(l);
      assertLines(await answerOf(e, 'stop'), REPORT_ONE_MOVE);
      e.send(`position fen ${MIDDLEGAME}`);
      counts.push(await nodes(e));
      await finish(e);
      return counts;
    } finally {
      e.kill();
    }
  };
  const [fresh, again, cleared, recreated, kept, afterOwed] = await run(['ucinewgame']);
  assert.notEqual(again, fresh, 'the second search uses what the first one stored');
  assert.equal(cleared, fresh);
  assert.equal(recreated, fresh);
  assert.equal(kept, again);
  const reference = (await run([]))[5];
  assert.equal(afterOwed, reference, 'the refused ucinewgame left the table alone');
  assert.notEqual(afterOwed, fresh);
});
