// UCI_LimitStrength: a node budget per move and a seeded choice among four lines. The moves
// depend on the position and the setting only, never on the machine's speed or the clock.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Chess } from 'chess.js';  // eslint-disable-line no-unused-vars (checkSearch replays with it)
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
      const r = checkSearch(fen, await searchLines(e, go), { multipv: 4 });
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
    const r = checkSearch(POSITIONS[0], await searchLines(e, 'go nodes 3000'), { multipv: 4 });
    assert.ok(r.final.nodes >= 3000 && r.final.nodes <= 3000 + 1024, `${r.final.nodes} nodes`);
    e.send('quit');
    assert.equal((await e.waitExit()).code, 0);
  } finally {
    e.kill();
  }
});
