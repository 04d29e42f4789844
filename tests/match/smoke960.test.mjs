// A short real Chess960 match against Stockfish at its weakest limited strength, both engines
// with UCI_Chess960 on, every move refereed by chessops: random start positions, each played with
// both colours, and no crash, illegal move, time forfeit or hang.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { formatTable, parseTc, runMatch, seededRandom } from './match.mjs';
import { opponentFrom } from './run.mjs';

const ENGINE = process.env.OSPREL_BIN || resolve(fileURLToPath(import.meta.url), '../../../build/osprel');

// The same draw of start positions on every run, so that a failure can be replayed; another seed
// (MATCH960_SEED, or node tests/match/run.mjs --chess960 --seed N ...) draws others.
const SEED = Number(process.env.MATCH960_SEED ?? 960);

test('Chess960 smoke match: 6 games at 4 s + 0.05 s from 3 start positions, two at a time', async () => {
  console.log(`seed ${SEED}`);
  const opponent = opponentFrom('stockfish@1350');
  assert.ok(opponent.path, 'Debian\'s stockfish package is not installed');
  const s = await runMatch({
    test: { name: 'Osprel', path: ENGINE, options: {}, checked: true },
    opponent,
    games: 6,
    tc: parseTc('4+0.05'),
    concurrency: 2,
    chess960: true,
    random: seededRandom(SEED),
    log: (l) => console.log(l),
  });
  console.log(formatTable([{ opponent: opponent.name, s }]));
  for (const g of s.results) {
    if (g.fault) console.log(`fault: ${g.reason}\n${g.stderr?.test ?? ''}`);
    // Neither side breaks a rule the referee knows (an illegal move by Stockfish would mean the
    // referee misreads Chess960). The opponent's clock is not ours to judge: on a loaded machine
    // it may lose on time, which the engine's fault count below does not include.
    assert.ok(!/illegal|crash|hung|failed/.test(g.reason), g.reason);
    assert.ok(g.moves.length > 0);
  }
  assert.deepEqual(s.faults, { illegal: 0, crash: 0, forfeit: 0, hang: 0, malformed: 0 });
  assert.equal(s.games, 6);
});
