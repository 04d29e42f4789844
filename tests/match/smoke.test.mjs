// A short real match against Stockfish at its weakest limited strength: the engine must finish
// every game without a crash, an illegal move, a time forfeit or a hang.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { formatTable, formatTimeReport, parseTc, runMatch, timeReport } from './match.mjs';
import { opponentFrom } from './run.mjs';

const ENGINE = process.env.OSPREL_BIN || resolve(fileURLToPath(import.meta.url), '../../../build/osprel');

test('smoke match: 8 games at 5 s + 0.05 s, two at a time', async () => {
  const opponent = opponentFrom('stockfish@1350');
  assert.ok(opponent.path, 'Debian\'s stockfish package is not installed');
  const s = await runMatch({
    test: { name: 'Osprel', path: ENGINE, options: {}, checked: true },
    opponent,
    games: 8,
    tc: parseTc('5+0.05'),
    concurrency: 2,
    log: (l) => console.log(l),
  });
  console.log(formatTable([{ opponent: opponent.name, s }]));
  console.log(formatTimeReport(timeReport(s.results)));
  for (const g of s.results) {
    if (g.fault) console.log(`fault: ${g.reason}\n${g.stderr?.test ?? ''}`);
  }
  assert.deepEqual(s.faults, { illegal: 0, crash: 0, forfeit: 0, hang: 0, malformed: 0 });
  assert.equal(s.games, 8);
});

test('pondering and MultiPV 2 against itself at 2 s + 0.02 s, every line of both checked', async () => {
  const engine = { path: ENGINE, checked: true };
  const s = await runMatch({
    test: { ...engine, name: 'Osprel', options: { Ponder: 'true', MultiPV: 2 } },
    opponent: { ...engine, name: 'Osprel (pondering too)', options: { Ponder: 'true' } },
    games: 2,
    tc: parseTc('2+0.02'),
    concurrency: 1,
    log: (l) => console.log(l),
  });
  for (const g of s.results) {
    if (g.fault) console.log(`fault: ${g.reason}\n${g.malformed.join('\n')}`);
  }
  assert.deepEqual(s.faults, { illegal: 0, crash: 0, forfeit: 0, hang: 0, malformed: 0 });
  // Some replies were foreseen: the clock ran from ponderhit there.
  assert.ok(s.results.some((g) => g.records.some((r) => r.ponderhit)), 'no ponderhit in two games');
});
