// Long random sequences of commands, each answered as a small model of the protocol says:
// idle, searching (a search that only stop ends) or owing a bestmove. After every command an
// isready shows that it has been served; the lines printed in between must be exactly its answer.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Chess } from 'chess.js';  // eslint-disable-line no-unused-vars (checkSearch replays with it)
import { Engine, UCI_ANSWER } from './engine.mjs';
import { checkSearch, classify } from './output.mjs';

const MIDDLEGAME = 'r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8';
// Black's only move is Ka7 and Ra1 mates: a held search here ends by itself at once.
const ONE_MOVE = 'k7/2K5/8/8/8/8/8/1R6 b - - 0 1';
const UCI_NO_BOOK = UCI_ANSWER.map((l) => l.replace('OwnBook type check default true', 'OwnBook type check default false'));

// A small deterministic generator, so that a failing sequence can be replayed from its seed.
function generator(seed) {
  let s = seed >>> 0;
  return (n) => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = Math.imul(s ^ (s >>> 15), 1 | s);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return Math.floor((((t ^ (t >>> 14)) >>> 0) / 2 ** 32) * n);
  };
}

const isSearchLine = (l) => {
  const c = classify(l);
  return c !== null && c.kind !== 'bestmove';
};

// The default seeds give sequences that pass through all three states; OSPREL_SEEDS=4,5,...
// runs others (some of which never reach one of the states and say so).
for (const seed of (process.env.OSPREL_SEEDS ?? '1,2,3').split(',').map(Number)) {
  test(`random command sequence ${seed}: every command answered as the protocol says`, async () => {
    const random = generator(seed);
    const e = await Engine.start();
    try {
      e.send('setoption name OwnBook value false');
      let fen = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
      let listing = UCI_NO_BOOK;
      let state = 'idle';        // 'idle' | 'searching' | 'owed'
      let searchFen = null;      // the position the running or owed search works on
      let searchLines = [];      // its lines so far
      const history = [];
      const visited = { searching: 0, owed: 0, released: 0 };
      for (let step = 0; step < 200; step++) {
        const commands = ['isready', 'uci', 'stop', 'ponderhit', 'debug on', 'ucinewgame', 'hello',
          'go infinite', 'go ponder', 'go depth 2', `position fen ${MIDDLEGAME}`, `position fen ${ONE_MOVE}`,
          'setoption name Hash value 8', 'setoption name Search Depth value 0'];
        const command = commands[random(commands.length)];
        history.push(command);
        e.send(command);
        e.send('isready');
        const want = command === 'isready' ? 2 : 1;
        const got = [];
        for (let seen = 0; seen < want;) {
          const l = await e.nextLine(20000);
          if (l === 'readyok') seen++;
          if (seen < want) got.push(l);
        }
        if (state === 'searching') searchLines.push(...got.filter(isSearchLine));
        const answer = got.filter((l) => state === 'searching' ? !isSearchLine(l) : true);
        const context = `seed ${seed}, step ${step}: ${history.slice(-6).join(' | ')}\n${got.join('\n')}`;
        const expectReport = () => {
          // While searching, the report's info lines have joined searchLines already.
          const report = [...searchLines, ...(state === 'searching' ? answer : got)];
          assert.match(report.at(-1) ?? '', /^bestmove /, context);
          checkSearch(searchFen, report);
          visited.released++;
          state = 'idle';
          searchLines = [];
        };
        const busy = state !== 'idle';
        if (command === 'isready') {
          assert.deepEqual(answer.filter((l) => !isSearchLine(l)), ['readyok'], context);
        } else if (command === 'uci') {
          assert.deepEqual(answer.filter((l) => !isSearchLine(l)), listing, context);
        } else if (command === 'stop' || command === 'ponderhit') {
          if (state === 'owed' || (state === 'searching' && command === 'stop')) {
            expectReport();
          } else {
            // Idle: nothing. Searching, ponderhit: the search has no limits and goes on.
            assert.deepEqual(answer, [], context);
          }
        } else if (command.startsWith('go ') && !busy) {
          searchFen = fen;
          if (command === 'go depth 2') {
            const lines = [...got, ...(got.some((l) => l.startsWith('bestmove')) ? [] : await e.readUntil(/^bestmove /, 20000))];
            assert.equal(checkSearch(fen, lines).lastSummary.depth, fen === ONE_MOVE ? 4 : 2, context);
          } else if (fen === ONE_MOVE) {
            state = 'owed';       // the held search has already ended by itself
            visited.owed++;
            searchLines = got;
            assert.ok(got.some((l) => /^info depth 63 seldepth /.test(l)), context);
          } else {
            state = 'searching';
            visited.searching++;
            searchLines = got;
          }
        } else {
          if (command.startsWith('position ') && !busy) fen = command.slice('position fen '.length);
          if (command.startsWith('setoption name Hash') && !busy) {
            listing = listing.map((l) => l.replace(/^option name Hash type spin default \d+/, 'option name Hash type spin default 8'));
          }
          assert.deepEqual(answer, [], context);
        }
        if (state === 'searching') {
          assert.ok(!e.lines.some((l) => l.startsWith('bestmove')), context);
        }
      }
      // The sequence went through every state it claims to test.
      assert.ok(visited.searching > 0 && visited.owed > 0 && visited.released > 0, JSON.stringify(visited));
      e.send('quit');
      assert.equal((await e.waitExit()).code, 0);
    } finally {
      e.kill();
    }
  });
}
