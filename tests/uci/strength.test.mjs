// UCI_LimitStrength: a node budget per move and a seeded choice among four lines. The moves
// depend on the position and the setting only, never on the machine's speed, the clock, the
// table's contents or the number of threads; only the lines MultiPV asks for are shown, the
// played one last.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Chess } from 'chess.js';
import { Engine } from './engine.mjs';
import { checkSearch, searchLines } from './output.mjs';

// Quiet middlegame positions with several playable moves.
const POSITIONS = [
  'r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8',
  'rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5',
  'r2qkbnr/ppp2ppp/2np4/4p3/2B1P1b1/5N2/PPPP1PPP/RNBQK2R w KQkq - 2 5',
  'rnbqk2r/pppp1ppp/5n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4',
  'r1bqkbnr/pppp1ppp/2n5/4p3/3PP3/5N2/PPP2PPP/RNBQKB1R b KQkq d3 0 3',
  'rnbqkbnr/ppp2ppp/4p3/3p4/2PP4/8/PP2PPPP/RNBQKBNR w KQkq d6 0 3',
];

// Plays each position once in a fresh engine; returns, per position, the bestmove, the node
// count and whether the move was the first line's.
async function play(elo, go) {
  const e = await Engine.start();
  try {
    e.send('setoption name OwnBook value false');
    e.send('setoption name UCI_LimitStrength value true');
    e.send(`setoption name UCI_Elo value ${elo}`);
    const out = [];
    for (const fen of POSITIONS) {
      e.send('ucinewgame');
      e.send(`position fen ${fen}`);
      const r = checkSearch(fen, await searchLines(e, go), { limited: true });
      // The best line's move: the first row of the last block printed while searching.
      const first = r.multipv.at(-1)[0].split(' pv ')[1].split(' ')[0];
      out.push({ best: r.best, nodes: r.final.nodes, first });
    }
    e.send('quit');
    assert.equal((await e.waitExit()).code, 0);
    return out;
  } finally {
    e.kill();
  }
}

test('limited strength plays the same moves whatever the clock, within a node budget that grows with UCI_Elo', async () => {
  const low = await play(1320, 'go wtime 60000 btime 60000');
  assert.deepEqual(await play(1320, 'go wtime 20000 btime 20000 winc 500 binc 500'), low);
  assert.deepEqual(await play(1320, 'go movetime 5000'), low);
  // At the lowest setting some moves are not the first line's.
  assert.ok(low.some((m) => m.best !== m.first), JSON.stringify(low));
  const high = await play(2000, 'go wtime 600000 btime 600000');
  const total = (r) => r.reduce((n, m) => n + m.nodes, 0);
  assert.ok(total(high) > 10 * total(low), `${total(low)} nodes at 1320, ${total(high)} at 2000`);
});

test('at full setting with a node limit of its own, the smaller of the two limits counts', async () => {
  const e = await Engine.start();
  try {
    e.send('setoption name OwnBook value false');
    e.send('setoption name UCI_LimitStrength value true');
    e.send('setoption name UCI_Elo value 2000');
    e.send(`position fen ${POSITIONS[0]}`);
    const r = checkSearch(POSITIONS[0], await searchLines(e, 'go nodes 3000'), { limited: true });
    assert.ok(r.final.nodes >= 3000 && r.final.nodes <= 3000 + 1024, `${r.final.nodes} nodes`);
    e.send('quit');
    assert.equal((await e.waitExit()).code, 0);
  } finally {
    e.kill();
  }
});

async function limitedEngine(elo, options = []) {
  const e = await Engine.start();
  for (const o of ['OwnBook value false', 'UCI_LimitStrength value true', `UCI_Elo value ${elo}`, ...options]) {
    e.send(`setoption name ${o}`);
  }
  return e;
}

async function finish(e) {
  e.send('quit');
  assert.equal((await e.waitExit()).code, 0);
}

test('only the lines MultiPV asks for are shown, and the played line comes last', async () => {
  for (const multipv of [1, 3]) {
    const e = await limitedEngine(1320, [`MultiPV value ${multipv}`]);
    try {
      let chosenOther = 0;
      for (const fen of POSITIONS) {
        e.send(`position fen ${fen}`);
        const lines = await searchLines(e, 'go wtime 60000 btime 60000');
        const r = checkSearch(fen, lines, { multipv, limited: true });
        for (const block of r.multipv) assert.equal(block.length, multipv, block.join('\n'));
        assert.equal(r.played.length, multipv);
        // The last score line before the report is the played move's.
        const last = lines.filter((l) => / score /.test(l)).at(-1);
        assert.match(last, new RegExp(`^info multipv 1 .* pv ${r.best}\\b`));
        if (r.multipv.at(-1)[0].split(' pv ')[1].split(' ')[0] !== r.best) chosenOther++;
      }
      // At the lowest setting some moves are not the best line's: those are the cases that count.
      assert.ok(chosenOther > 0, `MultiPV ${multipv}: every move was the best line's`);
      await finish(e);
    } finally {
      e.kill();
    }
  }
});

test('a pondered move is searched within the same node budget as any other', async () => {
  for (const elo of [1320, 1700]) {
    const e = await limitedEngine(elo, ['Ponder value true']);
    try {
      for (const fen of POSITIONS.slice(0, 3)) {
        e.send(`position fen ${fen}`);
        const plain = checkSearch(fen, await searchLines(e, 'go wtime 60000 btime 60000'), { limited: true });
        e.send(`position fen ${fen}`);
        e.send('go ponder wtime 60000 btime 60000');
        // The budget is spent in a few milliseconds; the move then waits for ponderhit.
        await new Promise((r) => setTimeout(r, 500));
        assert.ok(!e.lines.some((l) => l.startsWith('bestmove')), 'the pondered move waits for ponderhit');
        e.send('ponderhit');
        const pondered = checkSearch(fen, await e.readUntil(/^bestmove /), { limited: true });
        assert.deepEqual([pondered.best, pondered.final.nodes], [plain.best, plain.final.nodes], fen);
        assert.equal(pondered.played.at(-1).nodes, plain.final.nodes);
      }
      await finish(e);
    } finally {
      e.kill();
    }
  }
});

// Positions from seeded random games (a dozen to thirty plies), away from the opening lines.
function randomPositions(count, seed) {
  let state = seed;
  const next = () => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state / 2147483648;
  };
  const out = [];
  while (out.length < count) {
    const chess = new Chess();
    const plies = 12 + Math.floor(next() * 19);
    for (let i = 0; i < plies && !chess.isGameOver(); i++) {
      const moves = chess.moves();
      chess.move(moves[Math.floor(next() * moves.length)]);
    }
    if (!chess.isGameOver()) out.push(chess.fen());
  }
  return out;
}

// The move and the node count of each position, in a fresh engine per position or all in one
// engine whose table and caches are full of earlier searches (a full-strength search first, then
// the positions in turn, then again in the opposite order).
async function limitedMoves(elo, threads, fens, fresh) {
  const ask = async (e, fen) => {
    e.send(`position fen ${fen}`);
    const r = checkSearch(fen, await searchLines(e, 'go wtime 60000 btime 60000'), { limited: true });
    return `${r.best} ${r.final.nodes}`;
  };
  const options = [`Threads value ${threads}`];
  if (fresh) {
    const out = [];
    for (const fen of fens) {
      const e = await limitedEngine(elo, options);
      try {
        out.push(await ask(e, fen));
        await finish(e);
      } finally {
        e.kill();
      }
    }
    return out;
  }
  const e = await limitedEngine(elo, options);
  try {
    e.send('setoption name UCI_LimitStrength value false');
    e.send(`position fen ${fens[0]}`);
    await searchLines(e, 'go depth 9');
    e.send('setoption name UCI_LimitStrength value true');
    const out = [];
    for (const fen of fens) out.push(await ask(e, fen));
    const back = [];
    for (const fen of [...fens].reverse()) back.push(await ask(e, fen));
    assert.deepEqual(back.reverse(), out, 'the same engine, the same positions again');
    await finish(e);
    return out;
  } finally {
    e.kill();
  }
}

test('the same position at the same setting gets the same move: any table, one or four threads', async () => {
  const fens = randomPositions(25, 2026);
  for (const elo of [1320, 1500, 1700, 2000]) {
    const reference = await limitedMoves(elo, 1, fens, true);
    for (const [threads, fresh] of [[1, false], [4, true], [4, false]]) {
      assert.deepEqual(await limitedMoves(elo, threads, fens, fresh), reference,
        `UCI_Elo ${elo}, Threads ${threads}, ${fresh ? 'fresh' : 'warm'} engine`);
    }
  }
});
