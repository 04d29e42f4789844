// `osprel bench` on the engine binary, the way testing frameworks that run engines on many
// machines call it: the bench runs without any input, whatever standard input is (a pipe left
// open, the null device, closed), and its last line gives the node count and then the speed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { BIN, SLOW } from './engine.mjs';

// Runs BIN with ARGS; stdin: 'open' (a pipe never written to nor closed), 'null', 'closed'.
function run(args, stdin, ms = 60000) {
  return new Promise((resolve, reject) => {
    const proc = stdin === 'closed'
      ? spawn('/bin/sh', ['-c', 'exec "$0" "$@" <&-', BIN, ...args], { stdio: ['ignore', 'pipe', 'pipe'] })
      : spawn(BIN, args, { stdio: [stdin === 'open' ? 'pipe' : 'ignore', 'pipe', 'pipe'] });
    let out = '';
    let err = '';
    proc.stdout.setEncoding('utf8');
    proc.stderr.setEncoding('utf8');
    proc.stdout.on('data', (c) => { out += c; });
    proc.stderr.on('data', (c) => { err += c; });
    const timer = setTimeout(() => {
      proc.kill('SIGKILL');
      reject(new Error(`osprel ${args.join(' ')} did not finish within ${ms * SLOW} ms; output:\n${out}`));
    }, ms * SLOW);
    proc.on('close', (code) => {
      clearTimeout(timer);
      resolve({ code, lines: out.split('\n').filter((l) => l), stderr: err });
    });
  });
}

const stdinKinds = process.env.OSPREL_WINE ? ['open', 'null'] : ['open', 'null', 'closed'];
for (const stdin of stdinKinds) {
  test(`osprel bench with standard input ${stdin} ends with "N nodes M nps"`, async () => {
    const r = await run(['bench', '5', '1', '16'], stdin);
    assert.equal(r.code, 0, r.stderr);
    assert.equal(r.stderr, '');
    const last = r.lines.at(-1).match(/^(\d+) nodes (\d+) nps$/);
    assert.ok(last, `last line: ${r.lines.at(-1)}`);
    // The same totals as the bench's own summary line, and one line per position before it.
    const summary = r.lines.at(-2).match(/^bench nodes (\d+) time (\d+) nps (\d+)$/);
    assert.ok(summary, `summary line: ${r.lines.at(-2)}`);
    assert.equal(last[1], summary[1]);
    assert.equal(last[2], summary[3]);
    assert.equal(r.lines.filter((l) => l.startsWith('position ')).length, 31);
    assert.ok(Number(last[1]) > 100000);
    // No banner, no protocol lines: the bench alone.
    assert.ok(r.lines.every((l) => /^(position|bench nodes|\d+ nodes)/.test(l)), r.lines.join('\n'));
  });
}

test('osprel bench refuses arguments out of range, as osprel-tool bench does', async () => {
  for (const [args, message] of [
    [['bench', '0'], /DEPTH must lie in 1\.\./],
    [['bench', '5', '0'], /THREADS must lie in 1\.\./],
    [['bench', '5', '1', '2'], /HASH must lie in 4\.\./],
  ]) {
    const r = await run(args, 'null', 10000);
    assert.equal(r.code, 2, args.join(' '));
    assert.match(r.stderr, message);
    assert.deepEqual(r.lines, []);
  }
});
