// The engine plays from an opening book packed here by hand (16-byte big-endian entries: key,
// move, weight, two unused fields), independently of the engine's own book writer.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Engine } from './engine.mjs';

// Published keys of the start position and of the position after 1.e4.
const START_KEY = 0x463b96181691fc9cn;
const AFTER_E4_KEY = 0x823c9b50fd114196n;
const square = (s) => (s.charCodeAt(1) - 49) * 8 + (s.charCodeAt(0) - 97);
const code = (m) => (square(m.slice(0, 2)) << 6) | square(m.slice(2, 4));

function packBook(entries) {
  const sorted = [...entries].sort((a, b) => (a.key < b.key ? -1 : a.key > b.key ? 1 : 0));
  const buf = Buffer.alloc(16 * sorted.length);
  sorted.forEach((e, i) => {
    buf.writeBigUInt64BE(e.key, 16 * i);
    buf.writeUInt16BE(e.move, 16 * i + 8);
    buf.writeUInt16BE(e.weight, 16 * i + 10);
    buf.writeUInt16BE(7, 16 * i + 12);
    buf.writeUInt16BE(9, 16 * i + 14);
  });
  const path = join(mkdtempSync(join(tmpdir(), 'osprel-book-')), 'book.bin');
  writeFileSync(path, buf);
  return path;
}

const BOOK = packBook([
  { key: START_KEY, move: code('e2e4'), weight: 5 },
  { key: START_KEY, move: code('d2d4'), weight: 0 },
  { key: AFTER_E4_KEY, move: code('c7c5'), weight: 1 },
]);

async function engineWithBook(ownBook = true) {
  const e = await Engine.start();
  e.send(`setoption name BookFile value ${BOOK}`);
  e.send(`setoption name OwnBook value ${ownBook}`);
  e.send('isready');
  await e.expectLine('readyok');
  return e;
}

test('a book move is played at once, after its single line', async () => {
  const e = await engineWithBook();
  try {
    e.send('position startpos');
    e.send('go wtime 60000 btime 60000');
    await e.expectLine(/^info multipv 1 depth 1 seldepth 0 score cp 1 time \d+ nodes 0 pv e2e4$/);
    await e.expectLine(/^info time \d+ nodes 0 nps 0 cpuload \d+$/);
    await e.expectLine(/^info hashfull \d+$/);
    await e.expectLine('bestmove e2e4');
    e.send('position startpos moves e2e4');
    e.send('go wtime 60000 btime 60000');
    const lines = await e.readUntil(/^bestmove/);
    assert.equal(lines.at(-1), 'bestmove c7c5');
  } finally {
    e.kill();
  }
});

test('no book move when pondering, when OwnBook is off, or out of the book', async () => {
  for (const [ownBook, moves, go] of [
    [true, '', 'go ponder wtime 60000 btime 60000'],
    [false, '', 'go depth 3'],
    [true, ' moves d2d4', 'go depth 3'],
  ]) {
    const e = await engineWithBook(ownBook);
    try {
      e.send(`position startpos${moves}`);
      e.send(go);
      await e.readUntil(/^info depth 2 /, 10000);  // a real search runs
      if (go.includes('ponder')) e.send('stop');
      const lines = await e.readUntil(/^bestmove/, 10000);
      assert.ok(!lines.some((l) => / nodes 0 pv /.test(l)), lines.join('\n'));
    } finally {
      e.kill();
    }
  }
});

test('with several lines asked for, a book move is played without a line of its own', async () => {
  const e = await engineWithBook();
  try {
    e.send('setoption name MultiPV value 3');
    e.send('position startpos');
    e.send('go depth 5');
    await e.expectLine(/^info time \d+ nodes 0 nps 0 cpuload \d+$/);
    await e.expectLine(/^info hashfull \d+$/);
    await e.expectLine('bestmove e2e4');
  } finally {
    e.kill();
  }
});

test('the book is opened once, when the tables are made; OwnBook later only turns the probes off and on', async () => {
  const missing = join(tmpdir(), 'osprel-no-such-book.bin');
  // [setoptions before the first isready, setoptions after it, whether the book move is played]
  for (const [before, after, played] of [
    [[`BookFile value ${BOOK}`, 'OwnBook value false'], ['OwnBook value true'], false],
    [[`BookFile value ${BOOK}`], ['OwnBook value false'], false],
    [[`BookFile value ${BOOK}`], ['OwnBook value false', 'OwnBook value true'], true],
    [[`BookFile value ${BOOK}`], [`BookFile value ${missing}`], true],
    [[`BookFile value ${missing}`], [`BookFile value ${BOOK}`], false],
  ]) {
    const e = await Engine.start();
    try {
      for (const o of before) e.send(`setoption name ${o}`);
      e.send('isready');
      await e.expectLine('readyok');
      for (const o of after) e.send(`setoption name ${o}`);
      e.send('position startpos');
      e.send('go depth 2');
      const lines = await e.readUntil(/^bestmove /, 10000);
      const book = lines[0].endsWith(' nodes 0 pv e2e4') && lines.at(-1) === 'bestmove e2e4';
      assert.equal(book, played, `${[...before, '|', ...after].join(', ')}\n${lines.join('\n')}`);
      if (!played) assert.equal(lines[0], 'info depth 1');
    } finally {
      e.kill();
    }
  }
});

// The key of a position, from osprel-tool key (the published keys above fix the same scheme).
const TOOL = process.env.OSPREL_TOOL || new URL('../../build/osprel-tool', import.meta.url).pathname;
function keyOf(fen) {
  const out = execFileSync(TOOL, ['key', fen], { encoding: 'utf8' });
  return BigInt('0x' + /^key ([0-9A-F]{16}) /m.exec(out)[1]);
}

test('castling entries in the standard form (king takes rook) and in the older e1g1 form are played', async () => {
  const white = 'r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1';
  const black = 'r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1';
  // [position, entry as stored, move played]
  for (const [fen, entry, played] of [
    [white, 'e1h1', 'e1g1'],
    [white, 'e1a1', 'e1c1'],
    [black, 'e8h8', 'e8g8'],
    [black, 'e8a8', 'e8c8'],
    [white, 'e1g1', 'e1g1'],
    [black, 'e8c8', 'e8c8'],
  ]) {
    const book = packBook([{ key: keyOf(fen), move: code(entry), weight: 1 }]);
    const e = await Engine.start();
    try {
      e.send(`setoption name BookFile value ${book}`);
      e.send(`position fen ${fen}`);
      e.send('go wtime 60000 btime 60000');
      const lines = await e.readUntil(/^bestmove/);
      assert.equal(lines.at(-1), `bestmove ${played}`, `${fen} ${entry}\n${lines.join('\n')}`);
      assert.match(lines[0], / nodes 0 pv /);
    } finally {
      e.kill();
    }
  }
});
