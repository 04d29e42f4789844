// The hard time limit holds in every position: with a tiny clock the engine answers a legal move
// within its hard limit plus one poll, even where a single iteration takes seconds or minutes.
// `go wtime 40` leaves less than the 50 ms safety margin on the clock, so its hard limit is 0 and
// the search must end at its first poll. The timings themselves are printed by
// tests/bench/hard_limit_times.mjs; here only the bound is checked, with slack for a busy machine.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Chess } from 'chess.js';
import { spawn } from 'node:child_process';
import { BIN, Engine, SLOW } from './engine.mjs';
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

// A flood of commands during a timed search: each poll serves a few hundred lines and then
// looks at the clock, so that a million isready lines right after go movetime 100 cannot hold
// the bestmove past the hard limit by more than a poll. (Served all at once, as they once were,
// they held it for well over a second, with most of the readyok lines before it.)
test('go movetime 100 and a million isready lines: bestmove within the hard limit and a poll', async () => {
  const proc = spawn(BIN, [], { stdio: ['pipe', 'pipe', 'pipe'] });
  proc.stdin.on('error', () => {});
  try {
    const flood = 1000000;
    let ready = 0;
    let readyBefore = -1;
    let best = null;
    let t0 = 0;
    let carry = '';
    let onReady = null;
    const seen = new Promise((resolve) => {
      // Counted as they come rather than kept: a million lines.
      proc.stdout.setEncoding('utf8');
      proc.stdout.on('data', (chunk) => {
        const lines = (carry + chunk).split('\n');
        carry = lines.pop();
        for (const line of lines) {
          if (line === 'readyok') {
            ready++;
            if (onReady) onReady();
          } else if (best === null && line.startsWith('bestmove ')) {
            best = { line, ms: performance.now() - t0 };
            readyBefore = ready;
            resolve();
          }
        }
      });
    });
    proc.stdin.write('setoption name OwnBook value false\nposition startpos\nisready\n');
    await new Promise((resolve) => { onReady = resolve; });
    onReady = null;
    ready = 0;
    t0 = performance.now();
    proc.stdin.write('go movetime 100\n' + 'isready\n'.repeat(flood));
    const bound = 100 + SLACK_MS * SLOW;
    let timer;
    await Promise.race([seen, new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error(`no bestmove within ${10 * bound} ms, ${ready} readyok`)), 10 * bound);
    })]);
    clearTimeout(timer);
    assert.match(best.line, /^bestmove [a-h][1-8][a-h][1-8]/);
    assert.ok(best.ms <= bound, `bestmove after ${Math.round(best.ms)} ms, ${readyBefore} readyok before it`);
    assert.ok(readyBefore < flood / 2, `${readyBefore} of ${flood} readyok lines came before the bestmove`);
  } finally {
    proc.kill('SIGKILL');
  }
});
