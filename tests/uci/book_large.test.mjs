// A book larger than 2 GB (sparse: zero entries, then the start position's entry in the last
// 16 bytes) is measured and probed like any other, also by the 32-bit build whose long is 32 bits.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, openSync, writeSync, closeSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Engine } from './engine.mjs';

const START_KEY = 0x463b96181691fc9cn;
const E2E4 = (12 << 6) | 28;
const SIZE = 3 * 2 ** 30;  // 3 GB: past both 2^31 and the 2^27-entry mark

test('a sparse 3 GB book is read to its last entry', async (t) => {
  const dir = mkdtempSync(join(tmpdir(), 'osprel-large-book-'));
  const path = join(dir, 'large.bin');
  const entry = Buffer.alloc(16);
  entry.writeBigUInt64BE(START_KEY, 0);
  entry.writeUInt16BE(E2E4, 8);
  entry.writeUInt16BE(1, 10);
  try {
    const fd = openSync(path, 'w');
    writeSync(fd, entry, 0, 16, SIZE - 16);  // the bytes before it stay a hole of zeros
    closeSync(fd);
  } catch (err) {
    rmSync(dir, { recursive: true, force: true });
    t.skip(`cannot create a sparse 3 GB file here: ${err.message}`);
    return;
  }
  const e = await Engine.start();
  try {
    e.send(`setoption name BookFile value ${path}`);
    e.send('setoption name OwnBook value true');
    e.send('isready');
    await e.expectLine('readyok');
    e.send('position startpos');
    e.send('go depth 3');
    const lines = await e.readUntil(/^bestmove /, 10000);
    assert.equal(lines[lines.length - 1], 'bestmove e2e4');
    assert.equal(e.stderr, '');
  } finally {
    e.kill();
    rmSync(dir, { recursive: true, force: true });
  }
});
