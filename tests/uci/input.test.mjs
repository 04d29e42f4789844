// Input that could freeze the engine or make it play for the wrong side: a book that is no regular
// file, command lines far longer than usual, a line whose line feed is late, and a standard input
// that never waits.
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Chess } from 'chess.js';
import { Engine, BIN } from './engine.mjs';
import { checkSearch, play, searchLines } from './output.mjs';

const START = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';

const scratch = mkdtempSync(join(tmpdir(), 'osprel-input-'));
after(() => rmSync(scratch, { recursive: true, force: true }));

async function finish(e) {
  e.send('quit');
  assert.equal((await e.waitExit()).code, 0);
  assert.equal(e.stderr, '');
}

test('a BookFile naming a FIFO nobody writes to is no book: readyok, then a search', async () => {
  const fifo = join(scratch, 'book.fifo');
  execFileSync('mkfifo', [fifo]);
  const e = await Engine.start();
  try {
    e.send(`setoption name BookFile value ${fifo}`);
    e.send('isready');  // the book is opened here
    await e.expectLine('readyok');
    e.send('position startpos');
    checkSearch(START, await searchLines(e, 'go depth 3'));
    await finish(e);
  } finally {
    e.kill();
  }
});

test('a position line of 13,201 plies (66,028 characters) is read whole: black to move', async () => {
  const moves = [...Array(3300).fill(['g1f3', 'g8f6', 'f3g1', 'f6g8']).flat(), 'e2e4'];
  const line = `position startpos moves ${moves.join(' ')}`;
  assert.equal(line.length, 66028);
  const fen = play(new Chess(), moves).fen();
  assert.equal(fen.split(' ')[1], 'b');
  const e = await Engine.start();
  try {
    e.send('setoption name OwnBook value false');
    e.send(line);
    // checkSearch asserts that the bestmove and every move of the lines shown are legal there.
    checkSearch(fen, await searchLines(e, 'go depth 3'));
    await finish(e);
  } finally {
    e.kill();
  }
});

test('a debug line of 65,539 characters ending in quit does not end the engine', async () => {
  const line = 'debug ' + 'x'.repeat(65529) + 'quit';
  assert.equal(line.length, 65539);
  const e = await Engine.start();
  try {
    e.send(line);
    assert.deepEqual(await e.sync(), []);
    await finish(e);
  } finally {
    e.kill();
  }
});

test('a partial line during go movetime 200 does not hold the search: bestmove, then readyok', async () => {
  const e = await Engine.start();
  try {
    e.send('setoption name OwnBook value false');
    e.send('position startpos');
    e.send('go movetime 200');
    e.write('isre');
    // The rest of the line is held back until bestmove has come: a poll that waited for it would
    // keep the search going past its 200 ms for as long as this read waits (and fail it).
    const r = checkSearch(START, await e.readUntil(/^bestmove /, 3000));
    assert.ok(r.final.time >= 200, `reported ${r.final.time} ms`);
    e.write('ady\n');
    await e.expectLine('readyok');
    await finish(e);
  } finally {
    e.kill();
  }
});

test('a line completed during a search is served there; stop in two pieces stops it', async () => {
  const e = await Engine.start();
  try {
    e.send('setoption name OwnBook value false');
    e.send('position startpos');
    e.send('go infinite');
    const lines = await e.readUntil('info depth 2', 10000);
    e.write('isre');
    await new Promise((r) => setTimeout(r, 200));
    e.write('ady\nst');
    lines.push(...(await e.readUntil('readyok', 5000)));
    await new Promise((r) => setTimeout(r, 200));
    assert.ok(!e.lines.some((l) => l.startsWith('bestmove')), 'half a stop stopped the search');
    e.write('op\n');
    lines.push(...(await e.readUntil(/^bestmove /, 5000)));
    checkSearch(START, lines.filter((l) => l !== 'readyok'));
    await finish(e);
  } finally {
    e.kill();
  }
});

// Sets O_NONBLOCK on standard input, as some parents do, then runs the engine in its place.
// Perl is part of every Debian system (perl-base is essential), Fcntl included.
const NONBLOCK = [
  '-e',
  'use Fcntl; my $f = fcntl(STDIN, F_GETFL, 0) or die "F_GETFL: $!"; ' +
    'fcntl(STDIN, F_SETFL, $f | O_NONBLOCK) or die "F_SETFL: $!"; exec { $ARGV[0] } @ARGV or die "exec: $!"',
  BIN,
];

test('a session over a non-blocking standard input', async () => {
  const e = await Engine.start({ command: 'perl', args: NONBLOCK });
  try {
    // The flag really is set on the engine's standard input (where /proc tells).
    const fdinfo = `/proc/${e.proc.pid}/fdinfo/0`;
    if (existsSync(fdinfo)) {
      const flags = /^flags:\s+([0-7]+)$/m.exec(readFileSync(fdinfo, 'utf8'));
      assert.ok(flags && (parseInt(flags[1], 8) & 0o4000) !== 0, 'O_NONBLOCK is not set');
    }
    // Nothing is written until the engine has been waiting for a while: it must not read
    // "nothing there yet" as an error.
    await new Promise((r) => setTimeout(r, 300));
    e.send('isready');
    await e.expectLine('readyok');
    e.send('setoption name OwnBook value false');
    e.send('position startpos moves e2e4');
    const black = play(new Chess(), ['e2e4']).fen();
    checkSearch(black, await searchLines(e, 'go depth 4'));
    e.send('go movetime 300');
    e.write('isre');
    checkSearch(black, await e.readUntil(/^bestmove /, 3000));
    e.write('ady\n');
    await e.expectLine('readyok');
    await finish(e);
  } finally {
    e.kill();
  }
});
