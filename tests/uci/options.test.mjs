// setoption as GUIs write it, odd forms included, seen through the uci listing; and what the
// options that steer a search do to it: Search Depth, Search Time, MultiPV, Hash, and the
// difference between options read at every search and those read once when the tables are made.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Chess } from 'chess.js';  // eslint-disable-line no-unused-vars (checkSearch replays with it)
import { Engine, runWithInput, BANNER, UCI_ANSWER } from './engine.mjs';
import { checkSearch, searchLines } from './output.mjs';

const START = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
const MIDDLEGAME = 'r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8';

const line = (name, rest) => `option name ${name} type ${rest}`;
const DEPTH = (v) => line('Search Depth', `spin default ${v} min 0 max 20`);
const BOOKFILE = (v) => line('BookFile', `string default ${v}`);

// [setoption lines, the listing lines they change (null: nothing changes)]
const listings = [
  [['setoption name hash value 32'], [line('Hash', 'spin default 32 min 4 max 1024')]],
  [['setoption name HASH value 32'], [line('Hash', 'spin default 32 min 4 max 1024')]],
  [['setoption name mUlTiPv value 3'], [line('MultiPV', 'spin default 3 min 1 max 10')]],
  [['setoption name search depth value 5'], [DEPTH(5)]],
  [['setoption  name Search Depth value 5'], [DEPTH(5)]],
  // Runs of white space in the name count as one blank, and the value starts at its first
  // character and ends at its last: the white space around it is no part of it.
  [['setoption name Search  Depth value 5'], [DEPTH(5)]],
  [['setoption name Search Depth  value 5'], [DEPTH(5)]],
  [['setoption name  Search Depth value 5'], [DEPTH(5)]],
  [['setoption name Search Depth value  5'], [DEPTH(5)]],
  [['setoption name Search Depth value 5 '], [DEPTH(5)]],
  [['setoption name Search Depth value 5\r'], [DEPTH(5)]],  // CR-LF: the plain line
  [['setoption name Search Depth value 5\r\r'], [DEPTH(5)]],
  [['setoption name Search Depth\r value 5'], null],  // a CR inside the line is part of the name
  // Inside the value white space stays as it came: a file path may hold runs of blanks or a tab.
  [['setoption name BookFile value  my  book\t.bin \t'], [BOOKFILE('my  book\t.bin')]],
  // Without "value " there is nothing to set; "name " must come first.
  [['setoption name Search Depth value'], null],
  [['setoption name Search Depth'], null],
  [['setoption value 5 name Search Depth'], null],
  [['setoption Search Depth value 5'], null],
  [['setoption name value value 3'], null],
  [['setoption name MultiPV value 3 value 4'], [line('MultiPV', 'spin default 3 value 4 min 1 max 10')]],
  [['setoption name BookFile value '], [BOOKFILE('')]],
  [['setoption name BookFile value my value file.bin'], [BOOKFILE('my value file.bin')]],
  [['setoption name BookFile value name x'], [BOOKFILE('name x')]],
  [['setoption name NullMove Pruning value Fail High'],
    [line('NullMove Pruning', 'combo default Fail High var Always var Fail High var Never')]],
  // Values are stored as they come, without a range, type or choice test.
  [['setoption name Verification Search value endgame'],
    [line('Verification Search', 'combo default endgame var Always var Endgame var Never')]],
  [['setoption name Hash value 99999'], [line('Hash', 'spin default 99999 min 4 max 1024')]],
  [['setoption name Ponder value YES'], [line('Ponder', 'check default YES')]],
  [['setoption name Search Depth value 3', 'setoption name Search Depth value 4'], [DEPTH(4)]],
  // The two rows that are not listed can still be set, and stay unlisted.
  [['setoption name Osprel Exchange Bonus value 7', 'setoption name osprel history threshold value 1'], null],
  [['setoption name No Such Option value 1'], null],
];

for (const [setoptions, changed] of listings) {
  test(`${JSON.stringify(setoptions)} ${changed ? 'changes the listed default' : 'changes nothing'}`, async () => {
    const r = await runWithInput(`${setoptions.join('\n')}\nuci\nquit\n`);
    assert.equal(r.code, 0);
    assert.equal(r.stderr, '');
    const expected = UCI_ANSWER.map((l) => {
      const name = /^option name (.+?) type /.exec(l)?.[1];
      return (changed ?? []).find((c) => c.startsWith(`option name ${name} type `)) ?? l;
    });
    assert.deepEqual(r.lines, [BANNER, ...expected]);
  });
}

test('a listed value longer than an output line is cut at 4,095 characters, and the listing goes on', async () => {
  const r = await runWithInput(`setoption name BookFile value ${'b'.repeat(5000)}\nuci\nquit\n`);
  assert.equal(r.code, 0);
  const expected = UCI_ANSWER.map((l) =>
    l.startsWith('option name BookFile ') ? BOOKFILE('b'.repeat(5000)).slice(0, 4095) : l);
  assert.deepEqual(r.lines, [BANNER, ...expected]);
});

async function engineWith(setoptions, fen = START) {
  const e = await Engine.start();
  e.send('setoption name OwnBook value false');
  for (const s of setoptions) e.send(`setoption name ${s}`);
  e.send(`position fen ${fen}`);
  return e;
}

async function finish(e) {
  e.send('quit');
  assert.equal((await e.waitExit()).code, 0);
}

// [options, go line, what the search must do: { depth } end after that iteration, { held } wait
//  for stop, { multipv } lines shown]
const effects = [
  [['Search Depth value 3'], 'go depth 7', { depth: 3 }],
  [['search depth value 3'], 'go mate 5', { depth: 3 }],
  [['Search Depth value 0'], 'go depth 2', { depth: 2 }],
  [['Search Depth value -3'], 'go depth 2', { depth: 2 }],
  [['Search Depth value 2x'], 'go depth 5', { depth: 2 }],
  [['Search Depth value 2'], 'go movetime 60000', { depth: 2 }],
  [['Search Depth value 2'], 'go wtime 600000 btime 600000', { depth: 2 }],
  [['Search Depth value 2'], 'go infinite', { held: true }],
  [['Search Time value 1'], 'go depth 2', { depth: 2 }],
  [['Search Time value 1'], 'go infinite', { held: true }],
  [['MultiPV value 2'], 'go depth 3', { depth: 3, multipv: 2 }],
  [['MultiPV value 10'], 'go depth 3', { depth: 3, multipv: 10 }],
  // Out of the declared range the engine keeps to 1 .. 10 lines.
  [['MultiPV value 0'], 'go depth 3', { depth: 3, multipv: 1 }],
  [['MultiPV value -4'], 'go depth 3', { depth: 3, multipv: 1 }],
  [['MultiPV value abc'], 'go depth 3', { depth: 3, multipv: 1 }],
  [['MultiPV value 11'], 'go depth 3', { depth: 3, multipv: 10 }],
  [['MultiPV value 99999999999'], 'go depth 2', { depth: 2, multipv: 10 }],
  [['MultiPV value 3\r\r'], 'go depth 3', { depth: 3, multipv: 3 }],
  // A number beyond an int is read as the largest int, not as what is left of it after wrapping
  // (4294967298 would wrap to 2).
  [['MultiPV value 4294967298'], 'go depth 2', { depth: 2, multipv: 10 }],
  [['Search Depth value 4294967298'], 'go depth 2 movetime 500', { deeperThan: 2 }],
];

for (const [options, go, want] of effects) {
  const ends = want.held ? 'waits for stop' : want.depth ? `ends after depth ${want.depth}` : `goes deeper than ${want.deeperThan}`;
  test(`${options.join(', ')}: ${go} ${ends}`, async () => {
    const e = await engineWith(options);
    try {
      let lines;
      if (want.held) {
        e.send(go);
        const before = await e.readUntil('info depth 5', 20000);
        await new Promise((r) => setTimeout(r, 1300));  // past Search Time too
        assert.ok(!e.lines.some((l) => l.startsWith('bestmove')), 'the search did not wait');
        e.send('stop');
        lines = [...before, ...(await e.readUntil(/^bestmove /, 10000))];
      } else {
        lines = await searchLines(e, go, 30000);
      }
      const r = checkSearch(START, lines, { multipv: want.multipv ?? 1 });
      if (want.depth) assert.equal(r.lastSummary.depth, want.depth);
      if (want.deeperThan) assert.ok(r.lastSummary.depth > want.deeperThan, lines.join('\n'));
      if (want.multipv) {
        const last = r.multipv.at(-1).map((l) => / pv (\S+)/.exec(l)[1]);
        assert.equal(new Set(last).size, want.multipv, `distinct first moves: ${last}`);
      }
      await finish(e);
    } finally {
      e.kill();
    }
  });
}

test('Search Time replaces the clock and the move time of every go', async () => {
  const e = await engineWith(['Search Time value 1'], MIDDLEGAME);
  try {
    for (const go of ['go wtime 600000 btime 600000', 'go movetime 60000', 'go wtime 300 btime 300']) {
      const t0 = Date.now();
      const r = checkSearch(MIDDLEGAME, await searchLines(e, go, 10000));
      const wall = Date.now() - t0;
      assert.ok(r.final.time >= 1000, `${go}: reported ${r.final.time} ms`);
      assert.ok(wall < 1000 + 2500, `${go}: bestmove after ${wall} ms`);
    }
    await finish(e);
  } finally {
    e.kill();
  }
});

// A search at fixed depth is deterministic for a given table and options, so its node count
// shows which options it used.
async function nodesAt(setoptionsBefore, setoptionsAfter, depth = 6) {
  const e = await Engine.start();
  try {
    e.send('setoption name OwnBook value false');
    for (const s of setoptionsBefore) e.send(`setoption name ${s}`);
    e.send('isready');  // the tables are made here, with the options set so far
    await e.expectLine('readyok');
    for (const s of setoptionsAfter) e.send(`setoption name ${s}`);
    e.send(`position fen ${MIDDLEGAME}`);
    const r = checkSearch(MIDDLEGAME, await searchLines(e, `go depth ${depth}`));
    await finish(e);
    return r.final.nodes;
  } finally {
    e.kill();
  }
}

test('evaluation options set after the tables are made rebuild them: the search is the one of a fresh start', async () => {
  const plain = await nodesAt([], []);
  for (const option of ['Material value 50', 'Piece Activity value 0', 'Pawn Structure value 300',
    'Osprel Lazy Eval value false', 'Osprel King Safety value true']) {
    const fresh = await nodesAt([option], []);
    assert.notEqual(fresh, plain, `${option} set before isready`);
    assert.equal(await nodesAt([], [option]), fresh, `${option} set after isready`);
  }
  // A value that reads as the one in force changes nothing.
  assert.equal(await nodesAt([], ['Material value 100']), plain);
});

test('Material 0 sent after a first search changes the next evaluation, and 100 brings it back', async () => {
  // White is a queen and four pawns up.
  const fen = '4k3/8/8/8/8/8/PPPP4/2Q1K3 w - - 0 1';
  const e = await Engine.start();
  try {
    e.send('setoption name OwnBook value false');
    const scores = [];
    for (const material of [null, '0', '100']) {
      if (material) e.send(`setoption name Material value ${material}`);
      e.send(`position fen ${fen}`);
      const r = checkSearch(fen, await searchLines(e, 'go depth 3'));
      scores.push(r.multipv.at(-1).map((l) => Number(/score cp (-?\d+)/.exec(l)[1]))[0]);
    }
    assert.ok(scores[0] > 1000 && scores[1] < 300, `scores ${scores}`);
    assert.equal(scores[2], scores[0]);
    await finish(e);
  } finally {
    e.kill();
  }
});

test('search options count at every go', async () => {
  const plain = await nodesAt([], []);
  assert.notEqual(await nodesAt([], ['NullMove Pruning value Never']), plain, 'read at every search');
  assert.notEqual(await nodesAt([], ['Futility Pruning value false']), plain);
  // The unlisted rows are read but change nothing in play.
  assert.equal(await nodesAt(['Osprel Exchange Bonus value 0'], ['Osprel History Threshold value 90']), plain);
});

// Search options beyond their declared range: a negative reduction would make the null-move or
// the verification search deeper than the node it starts from, so that a depth-5 search never
// ends, and a large percentage would overflow. Each is read as the end of its range.
const outOfRange = [
  ['NullMove Reduction value -5', 'NullMove Reduction value 1'],
  ['NullMove Reduction value 100', 'NullMove Reduction value 4'],
  ['Verification Reduction value -3', 'Verification Reduction value 1'],
  ['Verification Reduction value 0', 'Verification Reduction value 1'],
  ['History Threshold value 200000', 'History Threshold value 100'],
  ['History Threshold value -1', 'History Threshold value 0'],
  ['Futility Margin value 2147483647', 'Futility Margin value 500'],
  ['Extended Futility Margin value -2147483648', 'Extended Futility Margin value 0'],
  ['Delta Margin value 99999', 'Delta Margin value 500'],
  ['Quiescence Check Plies value 100', 'Quiescence Check Plies value 2'],
  ['Quiescence Check Plies value -5', 'Quiescence Check Plies value 0'],
];

for (const [outside, edge] of outOfRange) {
  test(`${outside} searches as ${edge}`, async () => {
    assert.equal(await nodesAt([], [outside], 5), await nodesAt([], [edge], 5));
  });
}

test('Hash re-creates the table at its new size once the tables exist; below 4 it is only stored', async () => {
  const e = await engineWith([], MIDDLEGAME);
  try {
    const hashfull = async () => {
      e.send('ucinewgame');
      const r = checkSearch(MIDDLEGAME, await searchLines(e, 'go depth 7'));
      const line = e.all.filter((l) => l.startsWith('info hashfull ')).at(-1);
      return { permille: Number(line.split(' ')[2]), nodes: r.final.nodes };
    };
    e.send('isready');
    await e.expectLine('readyok');
    e.send('setoption name Hash value 4');
    const small = await hashfull();
    e.send('setoption name hash value 64');
    const large = await hashfull();
    e.send('setoption name Hash value 2');
    const kept = await hashfull();
    assert.ok(large.permille > 0, JSON.stringify(large));
    assert.ok(small.permille > 4 * large.permille, `4 MB: ${small.permille}, 64 MB: ${large.permille}`);
    assert.deepEqual(kept, large, 'Hash 2 leaves the 64 MB table in place');
    await finish(e);
  } finally {
    e.kill();
  }
});
