// Lines a GUI should not send (stray carriage returns inside words, capitals, extra words, very
// long lines): the engine answers none of them, and each leaves the engine as the protocol says.
// White space around and between the words, carriage returns at either end of a line included,
// is no fault: such lines read as their plain form (whitespace.test.mjs runs every command so,
// crlf.test.mjs a whole session in CR-LF). A carriage return inside a word is part of it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Chess } from 'chess.js';
import { Engine } from './engine.mjs';
import { checkSearch, play, searchLines } from './output.mjs';

const START = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
const OTHER = '4k3/8/8/8/8/8/4P3/4K3 b - - 0 1';
const MIDDLEGAME = 'r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8';
const after = (fen, moves) => play(new Chess(fen), moves).fen();

async function engineAt(fen) {
  const e = await Engine.start();
  e.send('setoption name OwnBook value false');
  e.send(`position fen ${fen}`);
  return e;
}

async function finish(e) {
  e.send('quit');
  assert.equal((await e.waitExit()).code, 0);
}

// A position line of 80,000 characters is read whole: 16,000 knight moves, back at the start.
const cycle = 'g1f3 g8f6 f3g1 f6g8 ';
const longPosition = 'position startpos moves    ' + cycle.repeat(4000).trim();

// [position before, the line, the position after it]
const positionLines = [
  [OTHER, 'position', OTHER],                      // no blank: not the command
  [OTHER, 'position ', START],                     // anything but a FEN is the start position
  [OTHER, ' position startpos', START],           // a leading blank is white space
  [OTHER, 'Position startpos', OTHER],
  [OTHER, 'position startpos moves', START],       // "moves" without its blank: no moves
  [OTHER, 'position startpos moves e2e4 e7e5\r', after(START, ['e2e4', 'e7e5'])],  // CR-LF
  [OTHER, 'position startpos moves e2e4 e7e5\r\r', after(START, ['e2e4', 'e7e5'])],  // a stray CR at the end
  [OTHER, 'position startpos moves e2e4\re7e5', START],  // "e2e4\re7e5" is no move
  [START, `position fen ${OTHER}\r\r`, OTHER],    // a carriage return after the move number
  [START, `position fen ${MIDDLEGAME} moves c4d5 e6d5 \r`, after(MIDDLEGAME, ['c4d5', 'e6d5'])],
  [OTHER, longPosition, START],
];

for (const [before, line, expected] of positionLines) {
  const name = line.length > 80 ? `${line.slice(0, 40)}... (${line.length} characters)` : line;
  test(`${JSON.stringify(name)} leaves the engine in the position it should`, async () => {
    const e = await engineAt(before);
    try {
      e.send(line);
      assert.deepEqual(await e.sync(), [], 'no answer');
      checkSearch(expected, await searchLines(e, 'go depth 2'));
      await finish(e);
    } finally {
      e.kill();
    }
  });
}

test('idle: command words with a carriage return inside, capitals or extra words are not commands', async () => {
  const e = await engineAt(START);
  try {
    for (const line of ['qu\rit', 'is\rready', 'u\rci', 'isready\rx', 'quit\r now', 'UCI', 'Quit', 'quit now',
      'is ready', 'isready isready', '', ' ', '\t', '\r', '\r\r', ' \t\r', 'x'.repeat(200000)]) {
      e.send(line);
    }
    assert.deepEqual(await e.sync(), []);
    await finish(e);
    assert.deepEqual(e.lines, [], 'the readyok read was the only answer');
  } finally {
    e.kill();
  }
});

test('a stray carriage return after a go value or word is white space: the value and the word are read', async () => {
  const e = await engineAt(START);
  try {
    assert.equal(checkSearch(START, await searchLines(e, 'go depth 2\r\r')).lastSummary.depth, 2);
    // "ponder" is the word ponder, before a stray CR as before CR-LF: the search goes on past
    // its depth until ponderhit.
    e.send('go depth 3 ponder\r\r');
    const stray = await e.readUntil('info depth 5', 10000);
    e.send('ponderhit\r\r');
    checkSearch(START, [...stray, ...(await e.readUntil(/^bestmove /, 10000))]);
    e.send('go depth 3 ponder\r');
    const held = await e.readUntil('info depth 5', 10000);
    e.send('ponderhit\r');
    checkSearch(START, [...held, ...(await e.readUntil(/^bestmove /, 10000))]);
    await finish(e);
  } finally {
    e.kill();
  }
});

test('while searching: lines that are not the word stop do not stop it', async () => {
  const e = await engineAt(MIDDLEGAME);
  try {
    e.send('go infinite');
    const before = await e.readUntil('info depth 2', 10000);
    for (const line of ['st\rop', 'stop\rnow', 'stop now', 'st op', 'STOP', 'qu\rit', '', ' \t ', 'x'.repeat(100000)]) {
      e.send(line);
    }
    const during = await e.sync();
    await new Promise((r) => setTimeout(r, 300));
    assert.ok(!e.lines.some((l) => l.startsWith('bestmove')), 'the search ended');
    e.send('stop');
    checkSearch(MIDDLEGAME, [...before, ...during, ...(await e.readUntil(/^bestmove /, 10000))]);
    await finish(e);
  } finally {
    e.kill();
  }
});
