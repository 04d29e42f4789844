// The ways the engine gives up: each prints one message naming the failing function on standard
// error, nothing more on standard output, and ends with exit status 1.
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { closeSync, mkdtempSync, openSync, rmSync, truncateSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Engine, runWithInput, BANNER, BIN } from './engine.mjs';

const scratch = mkdtempSync(join(tmpdir(), 'osprel-fatal-'));
after(() => rmSync(scratch, { recursive: true, force: true }));

function assertFatal(r, message) {
  assert.equal(r.code, 1, `exit status; stderr: ${r.stderr}`);
  if (message instanceof RegExp) assert.match(r.stderr, message);
  else assert.equal(r.stderr, message);
}

test('a read error on standard input is fatal', async () => {
  // A directory as standard input: the first read fails.
  const fd = openSync(scratch, 'r');
  const r = await new Promise((resolve) => {
    const proc = spawn(BIN, [], { stdio: [fd, 'pipe', 'pipe'] });
    let out = '';
    let err = '';
    proc.stdout.on('data', (c) => { out += c; });
    proc.stderr.on('data', (c) => { err += c; });
    proc.on('close', (code) => resolve({ code, stderr: err, lines: out.split('\n').filter((l) => l) }));
  });
  closeSync(fd);
  // Windows (under Wine) words the failure its own way.
  assertFatal(r, process.env.OSPREL_WINE ? /^my_file_read_line\(\): fgets\(\): [^\n]+\n$/
    : 'my_file_read_line(): fgets(): Is a directory\n');
  assert.deepEqual(r.lines, [BANNER]);
});

test('a table that cannot be allocated is fatal, at the first isready or on a new Hash', async (t) => {
  if (process.env.OSPREL_WINE) {
    t.skip('Wine itself does not start within a limited address space');
    return;
  }
  // About 600 MB of address space: the default tables fit, a 1 GB table does not.
  const limit = { memoryKb: 600000 };
  const fits = await runWithInput('isready\nsetoption name Hash value 64\nisready\nquit\n', 10000, limit);
  if (fits.lines[0] !== BANNER) {
    // A sanitizer build reserves far more address space than that before main even runs.
    t.skip(`the engine does not start with a limited address space: ${fits.stderr.split('\n')[0]}`);
    return;
  }
  assert.equal(fits.code, 0, fits.stderr);
  assert.deepEqual(fits.lines, [BANNER, 'readyok', 'readyok']);
  for (const input of [
    'setoption name Hash value 1024\nisready\nquit\n',
    'isready\nsetoption name Hash value 1024\nisready\nquit\n',
    'setoption name Hash value 1024\nposition startpos\nquit\n',
  ]) {
    const r = await runWithInput(input, 10000, limit);
    assertFatal(r, 'my_malloc(): malloc(): Cannot allocate memory\n');
    assert.ok(r.lines.every((l) => l === BANNER || l === 'readyok'), r.lines.join('\n'));
  }
});

test('a book file that ends inside an entry it counted is fatal when it is read', async () => {
  // Large enough that the probe has to read from the file, not from what the stream holds.
  const path = join(scratch, 'shrinking.bin');
  writeFileSync(path, Buffer.alloc(1 << 20, 0x11));
  const e = await Engine.start();
  try {
    e.send(`setoption name BookFile value ${path}`);
    e.send('isready');  // the book is opened and its entries counted here
    await e.expectLine('readyok');
    truncateSync(path, 0);
    e.send('position startpos');
    e.send('go depth 1');
    assert.equal((await e.waitExit()).code, 1);
    assert.equal(e.stderr, 'read_integer(): fgetc(): EOF reached\n');
    assert.ok(!e.all.some((l) => l.startsWith('bestmove')));
  } finally {
    e.kill();
  }
});

test('a book that is a directory is either refused as unreadable or not used', async () => {
  const e = await Engine.start();
  try {
    e.send(`setoption name BookFile value ${scratch}`);
    e.send('position startpos');
    e.send('go depth 1');
    const status = await Promise.race([
      e.readUntil(/^bestmove /, 10000).then(() => 'searched'),
      e.exitPromise.then(() => 'exited'),
    ]);
    if (status === 'exited') {
      assert.equal(e.exited.code, 1);
      assert.match(e.stderr,
        /^(book_open\(\): fseek\(\)|book_open\(\): ftell\(\)|read_entry\(\): fseek\(\)|read_integer\(\): fgetc\(\)): [^\n]+\n$/);
    } else {
      assert.equal(e.stderr, '');
    }
  } finally {
    e.kill();
  }
});

// The protocol's own fatal lines: each ends the engine before it answers anything.
const protocolFatal = [
  ['go wtime', 'parse_go(): missing argument\n'],
  ['go depth 1 movetime', 'parse_go(): missing argument\n'],
  ['position fen 4k3/8/8/8/8/8/4P3/4K3 b\r', 'board_from_fen(): bad FEN (pos=23)\n'],
  ['position fen moves e2e4', 'board_from_fen(): bad FEN (pos=0)\n'],
  ['position startpos moves e2e4 fen 8/8', 'board_from_fen(): bad FEN (pos=3)\n'],
  ['position fen 8/8/8/8/8/8/8/4K3 w - - 0 1', 'board_init_list(): illegal position\n'],
];

for (const [line, message] of protocolFatal) {
  test(`${JSON.stringify(line)} ends the engine with ${JSON.stringify(message)}`, async () => {
    const r = await runWithInput(`${line}\nisready\nquit\n`);
    assertFatal(r, message);
    assert.deepEqual(r.lines, [BANNER]);
  });
}
