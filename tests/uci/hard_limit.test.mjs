// The hard time limit holds in every position: with a tiny clock the engine answers a legal move
// within its hard limit plus one poll, even where a single iteration takes seconds or minutes.
// `go wtime 40` leaves less than the 50 ms safety margin on the clock, so its hard limit is 0 and
// the search must end at its first poll. The timings themselves are printed by
// tests/bench/hard_limit_times.mjs; here only the bound is checked, with slack for a busy machine.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Chess } from 'chess.js';
import { Engine, SLOW } from './engine.mjs';
import { classify, play } from './output.mjs';
import { POSITIONS, legalityFault } from './hard_limit_positions.mjs';

// One poll is 10,000 nodes, about 10 ms here; the rest is for scheduling on a loaded machine.
const SLACK_MS = 250;

// Each go command with its hard limit in milliseconds.
const CLOCKS = [
  ['go movetime 50', 50],
  ['go movetime 1', 1],
  ['go wtime 40 btime 40', 0],
];

test('every position of the table is legal by the rules library', () => {
  for (const { name, fen } of POSITIONS) assert.equal(legalityFault(fen), null, `${name}: ${fen}`);
  // ... and the check can tell: the side not to move in check, nine pawns, too many promoted men.
  for (const fen of ['4k3/3P4/8/8/8/8/8/4K3 w - - 0 1', '4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - - 0 1',
    '4k3/8/8/8/8/8/PPPPPPP1/QQQ1K3 w - - 0 1']) {
    assert.notEqual(legalityFault(fen), null, fen);
  }
});

for (const { name, fen } of POSITIONS) {
  for (const [go, hardMs] of CLOCKS) {
    test(`${name}: ${go} answers a legal move within ${hardMs} ms and a poll`, async () => {
      const e = await Engine.start();
      try {
        e.send('setoption name OwnBook value false');
        e.send(`position fen ${fen}`);
        await e.sync();
        const bound = hardMs + SLACK_MS * SLOW;  // a checked build searches several times slower
        const t0 = performance.now();
        e.send(go);
        let lines;
        try {
          lines = await e.readUntil(/^bestmove /, bound);
        } catch (err) {
          // A late answer and a crash both end here; the first line of the error tells which.
          assert.fail(`${fen}: ${go}: no bestmove within ${bound} ms: ${err.message.split('\n')[0]}`);
        }
        const ms = Math.round(performance.now() - t0);
        assert.ok(ms <= bound, `${fen}: ${go}: bestmove after ${ms} ms`);

        // The lines keep their formats, the report closes with the clock and hashfull lines, and
        // every move shown, a line cut short included, is legal where it stands.
        const parsed = lines.map((line) => {
          const c = classify(line);
          assert.ok(c, `a line of no known format: ${JSON.stringify(line)}`);
          return c;
        });
        assert.deepEqual(parsed.slice(-3).map((p) => p.kind), ['clock', 'hashfull', 'bestmove'],
          lines.join('\n'));
        for (const { kind, m } of parsed) {
          if (kind === 'multipv') play(new Chess(fen), m[9].split(' '), `(pv of ${m[0]})`);
        }
        const [, best, ponder] = parsed.at(-1).m;
        play(new Chess(fen), ponder ? [best, ponder] : [best], '(bestmove and ponder)');
      } finally {
        e.kill();
      }
    });
  }
}
