// The lines a long search prints while it runs: the once-a-second clock line with its hashfull
// line, and the current root move once the first second has passed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Engine } from './engine.mjs';

const MIDDLEGAME = 'r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8';

test('an infinite search prints the clock line about once a second, each with hashfull', async () => {
  const e = await Engine.start();
  try {
    e.send('setoption name OwnBook value false');
    e.send(`position fen ${MIDDLEGAME}`);
    e.send('go infinite');
    await new Promise((r) => setTimeout(r, 3300));
    // A root move can take seconds on a busy machine: go on until one has started past the
    // first second.
    const early = [];
    while (!e.lines.some((l) => l.startsWith('info currmove ')) && !early.some((l) => l.startsWith('info currmove '))) {
      early.push(await e.nextLine(30000));
    }
    e.send('stop');
    const lines = [...early, ...(await e.readUntil(/^bestmove /, 10000))];

    // Everything before the final report (the last info time, hashfull and bestmove lines).
    const during = lines.slice(0, -3);
    const clock = [];
    during.forEach((line, i) => {
      const m = /^info time (\d+) nodes (\d+) nps (\d+) cpuload (\d+)$/.exec(line);
      if (m) {
        clock.push(Number(m[1]));
        assert.match(during[i + 1] ?? '', /^info hashfull \d+$/, 'the clock line comes with hashfull');
        assert.ok(Number(m[4]) <= 1000, line);
      }
    });
    // One line a second at most: no more lines than whole seconds in the search.
    const total = Number(/^info time (\d+) /.exec(lines.at(-3))[1]);
    assert.ok(clock.length >= 2 && clock.length <= Math.floor(total / 1000), `clock lines at ${clock.join(', ')} ms of ${total}`);
    assert.ok(clock[0] >= 1000, `the first clock line comes after a second: ${clock[0]} ms`);
    for (let i = 1; i < clock.length; i++) {
      assert.ok(clock[i] - clock[i - 1] >= 1000, `at most one clock line a second: ${clock.join(', ')}`);
    }

    const current = during.filter((l) => l.startsWith('info currmove '));
    assert.ok(current.length > 0, 'the current root move is shown after the first second');
    for (const line of current) assert.match(line, /^info currmove [a-h][1-8][a-h][1-8][nbrq]? currmovenumber \d+$/);

    assert.match(lines.at(-3), /^info time \d+ nodes \d+ nps \d+ cpuload \d+$/);
    assert.match(lines.at(-2), /^info hashfull \d+$/);
  } finally {
    e.kill();
  }
});
