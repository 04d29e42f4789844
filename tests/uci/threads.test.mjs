// Several search threads seen over the protocol: the same lines and the same commands as with
// one thread, the nodes of all threads summed, and no trouble when the table is re-made or the
// thread count changes between searches. The ThreadSanitizer build runs this file too, so
// every test also asks for a silent standard error and a clean exit.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { Chess } from 'chess.js';
import { Engine } from './engine.mjs';

const START = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
const KIWIPETE = 'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1';
// Room for the reads of a loaded machine; slower builds scale it by OSPREL_SLOW (engine.mjs).
const MS = 20000;

const MULTIPV = /^info multipv (\d+) depth (\d+) seldepth \d+ score (cp|mate) -?\d+( upperbound| lowerbound)? time \d+ nodes (\d+) pv (.*)$/;
const SUMMARY = /^info depth (\d+) seldepth \d+ time \d+ nodes (\d+) nps \d+$/;
const FINAL = /^info time \d+ nodes (\d+) nps \d+ cpuload \d+$/;

function legal(fen, uci) {
  const chess = new Chess(fen);
  return chess.moves({ verbose: true }).some((m) => m.from + m.to + (m.promotion || '') === uci);
}

// Every line a search printed, checked: the pv lines replay legally, the node counts of the
// summaries and the final line never go down, and bestmove is legal.
function checkSearch(fen, lines) {
  let nodes = 0;
  for (const l of lines) {
    let m = MULTIPV.exec(l);
    if (m) {
      const chess = new Chess(fen);
      for (const move of m[6].split(' ')) {
        assert.ok(chess.move({ from: move.slice(0, 2), to: move.slice(2, 4), promotion: move[4] }), l);
      }
      continue;
    }
    m = SUMMARY.exec(l) || FINAL.exec(l);
    if (m) {
      const n = Number(m[m.length - 1]);
      assert.ok(n >= nodes, `node count went down: ${l}`);
      nodes = n;
    }
  }
  const best = lines.at(-1).split(' ')[1];
  assert.ok(legal(fen, best), `illegal bestmove ${lines.at(-1)}`);
  return nodes;
}

async function engineWith(threads, extra = []) {
  const e = await Engine.start();
  e.send('setoption name OwnBook value false');
  e.send(`setoption name Threads value ${threads}`);
  for (const o of extra) e.send(o);
  return e;
}

async function finish(e) {
  e.send('quit');
  const { code } = await e.waitExit(MS);
  assert.equal(e.stderr, '');
  assert.equal(code, 0);
}

test('go depth with four threads: one bestmove, legal lines, summed nodes above one thread', async () => {
  const count = async (threads) => {
    const e = await engineWith(threads);
    try {
      e.send(`position fen ${KIWIPETE}`);
      e.send('go depth 7');
      const lines = await e.readUntil(/^bestmove /, MS);
      const nodes = checkSearch(KIWIPETE, lines);
      await finish(e);
      return nodes;
    } finally {
      e.kill();
    }
  };
  const one = await count(1);
  const four = await count(4);
  // The helpers' nodes are part of the count; at a fixed depth four threads search more nodes.
  assert.ok(four > one, `${four} nodes with four threads, ${one} with one`);
});

test('go nodes with four threads: all threads stop within their poll periods of the limit', async () => {
  const e = await engineWith(4);
  try {
    e.send(`position fen ${KIWIPETE}`);
    e.send('go nodes 200000');
    const nodes = checkSearch(KIWIPETE, await e.readUntil(/^bestmove /, MS));
    assert.ok(nodes >= 200000 && nodes <= 200000 + 4 * 1024, `${nodes} nodes`);
    await finish(e);
  } finally {
    e.kill();
  }
});

test('go infinite then stop, ponder then ponderhit, and isready during a search', async () => {
  const e = await engineWith(4);
  try {
    e.send('position startpos');
    e.send('go infinite');
    await e.readUntil('info depth 3', MS);
    e.send('isready');
    await e.readUntil('readyok', MS);
    e.send('stop');
    const lines = await e.readUntil(/^bestmove /, MS);
    checkSearch(START, lines);
    await e.expectSilence(300);

    e.send('position startpos moves e2e4');
    e.send('go ponder wtime 3000 btime 3000');
    const pondering = await e.readUntil('info depth 4', MS);
    assert.ok(!pondering.some((l) => l.startsWith('bestmove')), 'no bestmove while pondering');
    e.send('ponderhit');
    const after = await e.readUntil(/^bestmove /, MS);
    const fen = new Chess();
    fen.move('e4');
    checkSearch(fen.fen(), after);
    await finish(e);
  } finally {
    e.kill();
  }
});

test('MultiPV 3 with four threads: three ranked lines of different first moves', async () => {
  const e = await engineWith(4, ['setoption name MultiPV value 3']);
  try {
    e.send(`position fen ${KIWIPETE}`);
    e.send('go depth 5');
    const lines = await e.readUntil(/^bestmove /, MS);
    checkSearch(KIWIPETE, lines);
    const last = new Map();
    for (const l of lines) {
      const m = MULTIPV.exec(l);
      if (m && m[2] === '5') last.set(m[1], m[6].split(' ')[0]);
    }
    assert.deepEqual([...last.keys()].sort(), ['1', '2', '3']);
    assert.equal(new Set(last.values()).size, 3);
    await finish(e);
  } finally {
    e.kill();
  }
});

test('Hash, ucinewgame and Threads change between searches', async () => {
  const e = await engineWith(4);
  try {
    for (const [hash, threads] of [[8, 4], [4, 2], [32, 8], [16, 1], [4, 3]]) {
      e.send(`setoption name Hash value ${hash}`);
      e.send(`setoption name Threads value ${threads}`);
      e.send('ucinewgame');
      e.send('position startpos moves d2d4 d7d5');
      e.send('go depth 6');
      const lines = await e.readUntil(/^bestmove /, MS);
      const chess = new Chess();
      chess.move('d4');
      chess.move('d5');
      checkSearch(chess.fen(), lines);
    }
    await finish(e);
  } finally {
    e.kill();
  }
});

test('quit during a search with four threads ends the engine at once with status 0', async () => {
  const e = await engineWith(4);
  try {
    e.send('position startpos');
    e.send('go infinite');
    await e.readUntil('info depth 4', MS);
    e.send('quit');
    const { code } = await e.waitExit(MS);
    assert.equal(e.stderr, '');
    assert.equal(code, 0);
  } finally {
    e.kill();
  }
});

// Four threads probing the tables at once: a five-man root whose captures lead into them (the
// probes inside the tree) and a four-man root (the ranking), with the sum of the threads' probes
// in the lines.
const SYZYGY = process.env.SYZYGY_DIR || new URL('../../../shared/data/syzygy', import.meta.url).pathname;
test('four threads with tables: probes inside the tree and at the root', { skip: !existsSync(`${SYZYGY}/KRvK.rtbw`) && `no tables at ${SYZYGY}` }, async () => {
  const e = await engineWith(4, [`setoption name SyzygyPath value ${SYZYGY}`]);
  try {
    await e.readUntil(/^info string found 35 WDL/, MS);
    for (const [fen, go] of [['8/8/2k5/8/2r5/3RP3/3K4/8 w - - 0 1', 'go depth 12'],
      ['8/8/8/8/8/2k5/8/KBN5 w - - 0 1', 'go depth 8']]) {
      e.send(`position fen ${fen}`);
      e.send(go);
      const lines = await e.readUntil(/^bestmove /, MS);
      const hits = lines.map((l) => / tbhits (\d+)/.exec(l)).filter(Boolean).map((m) => Number(m[1]));
      assert.ok(hits.length > 0 && hits.at(-1) > 0, `no table probes: ${lines.at(-1)}`);
      assert.ok(legal(fen, lines.at(-1).split(' ')[1]), lines.at(-1));
    }
    await finish(e);
  } finally {
    e.kill();
  }
});
