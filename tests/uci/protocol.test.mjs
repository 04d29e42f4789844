// The command loop as a GUI sees it: identification, options, isready, quit and end of input.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Engine, runWithInput, BANNER, UCI_ANSWER } from './engine.mjs';

// The uci answer's option lines as a map from name to line.
function optionLines(lines) {
  const map = new Map();
  for (const l of lines) {
    const m = /^option name (.+?) type /.exec(l);
    if (m) map.set(m[1], l);
  }
  return map;
}

test('uci then quit: banner, identification, the 29 designed options in order and the new ones after them, uciok, exit 0', async () => {
  const r = await runWithInput('uci\nquit\n');
  assert.equal(r.code, 0);
  assert.equal(r.stderr, '');
  assert.deepEqual(r.lines, [BANNER, ...UCI_ANSWER]);
});

test('end of input exits 0 without output', async () => {
  const r = await runWithInput('');
  assert.equal(r.code, 0);
  assert.deepEqual(r.lines, [BANNER]);
  const r2 = await runWithInput('isready');  // last line without a line feed is still read
  assert.equal(r2.code, 0);
  assert.deepEqual(r2.lines, [BANNER, 'readyok']);
});

test('isready is answered with readyok, every time', async () => {
  const e = await Engine.start();
  try {
    for (let i = 0; i < 3; i++) {
      e.send('isready');
      await e.expectLine('readyok');
    }
    e.send('quit');
    assert.equal((await e.waitExit()).code, 0);
  } finally {
    e.kill();
  }
});

test('setoption changes the listed default; names ignore case; odd lines are ignored', async () => {
  const input = [
    'isready',                                  // the tables exist: Hash is re-applied below
    'setoption name hash value 64',            // case-insensitive name
    'setoption name NullMove Pruning value Never',  // a name with a blank
    'setoption name Ponder',                    // no value: ignored
    'setoption name MultiPV value',             // "value" without its blank: ignored
    'setoption value 3 name MultiPV',           // value before name: ignored
    'setoption name No Such Option value 1',    // unknown: ignored silently
    'setoption name BookFile value my book.bin',  // a value with a blank
    'setoption name Osprel Exchange Bonus value 7',  // hidden row: settable, still not listed
    'setoption  name Search Depth value 5',     // extra blank after the command word
    'setoption name Osprel History Threshold value 1',
    'setoptionname Hash value 8',               // not the command
    'SETOPTION name Hash value 8',              // command words are case-sensitive
    'uci',
    'quit',
  ].join('\n') + '\n';
  const r = await runWithInput(input);
  assert.equal(r.code, 0);
  assert.deepEqual(r.lines.slice(0, 2), [BANNER, 'readyok']);
  const listed = r.lines.slice(2);
  assert.equal(listed.length, UCI_ANSWER.length, listed.join('\n'));
  const opts = optionLines(listed);
  assert.equal(opts.get('Hash'), 'option name Hash type spin default 64 min 4 max 1024');
  assert.equal(opts.get('NullMove Pruning'),
    'option name NullMove Pruning type combo default Never var Always var Fail High var Never');
  assert.equal(opts.get('Ponder'), 'option name Ponder type check default false');
  assert.equal(opts.get('MultiPV'), 'option name MultiPV type spin default 1 min 1 max 10');
  assert.equal(opts.get('BookFile'), 'option name BookFile type string default my book.bin');
  assert.equal(opts.get('Search Depth'), 'option name Search Depth type spin default 5 min 0 max 20');
  assert.ok(!opts.has('Osprel Exchange Bonus'));
  assert.ok(!opts.has('Osprel History Threshold'));
});

test('setoption Hash below the minimum is stored as it is and nothing breaks', async () => {
  const r = await runWithInput('isready\nucinewgame\nsetoption name Hash value 2\nucinewgame\nisready\nuci\nquit\n');
  assert.equal(r.code, 0);
  assert.deepEqual(r.lines.slice(0, 3), [BANNER, 'readyok', 'readyok']);
  assert.equal(optionLines(r.lines).get('Hash'), 'option name Hash type spin default 2 min 4 max 1024');
});

test('unknown commands, bare command words and debug lines get no answer', async () => {
  const input = [
    'hello', 'go', 'position', 'setoption', 'debug on', 'debug', 'Uci', 'uci x', 'is\rready',
    'stop', 'ponderhit', 'ucinewgame', '', '   ', 'isready',
  ].join('\n') + '\n';
  const r = await runWithInput(input);
  assert.equal(r.code, 0);
  assert.equal(r.stderr, '');
  assert.deepEqual(r.lines, [BANNER, 'readyok']);
});

test('a line of any length is one line: no part of it is read as a command of its own', async () => {
  // The isready at the end of the long line is the tail of an unknown command, not a command.
  const long = 'x'.repeat(65535) + 'isready';
  const huge = 'y'.repeat(300000);
  const r = await runWithInput(`${long}\n${huge}\nisready\nquit\n`);
  assert.equal(r.code, 0);
  assert.equal(r.stderr, '');
  assert.deepEqual(r.lines, [BANNER, 'readyok']);
});

test('quit ends the engine at once, ignoring the rest of the input', async () => {
  const r = await runWithInput('quit\nisready\n');
  assert.equal(r.code, 0);
  assert.deepEqual(r.lines, [BANNER]);
});
