// The README's first command, as a new user runs it: on a clean copy of the tree (no build
// directories, no .git), `sh tools/setup-build.sh && make build` must leave the fully optimised
// engine, which then speaks UCI and gives the bench signature. A second build forces the
// instrumented stage's link to fail and must still leave a working engine, saying what it
// dropped and why.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Engine } from '../uci/engine.mjs';

const root = new URL('../..', import.meta.url).pathname;
const signature = readFileSync(join(root, 'tests/bench/signature.sh'), 'utf8').match(/^expected=(\d+)$/m)[1];
const MINUTES = 60 * 1000;

let copy;
before(() => {
  const scratch = mkdtempSync(join(tmpdir(), 'osprel-run-command-'));
  copy = join(scratch, 'osprel');
  execFileSync('mkdir', [copy]);
  // The tree as a fresh clone or an unpacked archive has it.
  execFileSync('sh', ['-c',
    'tar -C "$0" --exclude="./build*" --exclude=./.git --exclude=node_modules -cf - . | tar -C "$1" -xf -',
    root, copy]);
});
after(() => {
  if (copy) rmSync(join(copy, '..'), { recursive: true, force: true });
});

function shell(command, env = {}) {
  const r = spawnSync('sh', ['-c', command], {
    cwd: copy, encoding: 'utf8', env: { ...process.env, ...env }, timeout: 20 * MINUTES,
  });
  return { status: r.status, output: (r.stdout || '') + (r.stderr || '') };
}

function buildInfo(dir) {
  return Object.fromEntries(readFileSync(join(copy, dir, 'osprel-build.txt'), 'utf8')
    .split('\n').filter((l) => l && !l.startsWith('fallback ')).map((l) => l.split(' ')));
}

// The engine answers uci, isready and go depth 5 as a GUI expects, and quits; its bench gives
// the signature on its last line.
async function checkEngine(bin) {
  const engine = new Engine({ command: bin });
  try {
    engine.send('uci');
    let line;
    while ((line = await engine.nextLine(10000)) !== 'uciok') assert.ok(line.length > 0);
    engine.send('isready');
    assert.equal(await engine.nextLine(10000), 'readyok');
    engine.send('position startpos');
    engine.send('go depth 5');
    while (!(line = await engine.nextLine(30000)).startsWith('bestmove ')) {
      assert.match(line, /^info /);
    }
    assert.match(line, /^bestmove [a-h][1-8][a-h][1-8]/);
    engine.send('quit');
    assert.deepEqual(await engine.exitPromise, { code: 0, signal: null });
    assert.equal(engine.stderr, '');
  } finally {
    if (!engine.exited) engine.proc.kill('SIGKILL');
  }
  const bench = spawnSync(bin, ['bench'], { encoding: 'utf8', timeout: 5 * MINUTES });
  assert.equal(bench.status, 0, bench.stderr);
  const last = bench.stdout.trim().split('\n').at(-1);
  assert.match(last, new RegExp(`^${signature} nodes \\d+ nps$`));
}

test('the README\'s run command builds the optimised engine on a clean copy', { timeout: 20 * MINUTES }, async () => {
  const r = shell('sh tools/setup-build.sh && make build');
  assert.equal(r.status, 0, r.output);
  assert.doesNotMatch(r.output, /release build: dropped/, r.output);
  // This machine's compiler has every optimisation: each of them is on.
  assert.deepEqual(
    (({ lto, pgo, native }) => ({ lto, pgo, native }))(buildInfo('build-run')),
    { lto: 'ON', pgo: 'USE', native: 'ON' });
  assert.match(r.output, new RegExp(`answers uci, and its bench visits ${signature} nodes`));
  await checkEngine(join(copy, 'build-run/osprel'));
});

test('a failed instrumented link falls back to a working engine and says why', { timeout: 20 * MINUTES }, async () => {
  // A linker flag that only the instrumented stage's link sees, and that the linker refuses.
  const r = shell('make build BUILD=build-fallback LTO=OFF',
    { OSPREL_GENERATE_LDFLAGS: '-Wl,--no-such-flag-for-the-test' });
  assert.equal(r.status, 0, r.output);
  const dropped = r.output.split('\n').filter((l) => l.startsWith('release build: dropped'));
  assert.equal(dropped.length, 1, r.output);
  assert.match(dropped[0],
    /^release build: dropped profile-guided optimisation: the instrumented build failed \(status \d+\): .*no-such-flag-for-the-test/);
  const info = buildInfo('build-fallback');
  assert.equal(info.pgo, 'OFF');
  assert.equal(info.native, 'ON');
  assert.match(readFileSync(join(copy, 'build-fallback/osprel-build.txt'), 'utf8'),
    /^fallback dropped profile-guided optimisation: .*no-such-flag-for-the-test/m);
  await checkEngine(join(copy, 'build-fallback/osprel'));
});

test('make EXE=NAME leaves the engine at NAME as well, and CXX picks the compiler', { timeout: 20 * MINUTES }, () => {
  // The build above is up to date, so this only copies it, into a directory made for it.
  const r = shell('make EXE=../elsewhere/osprel-dev');
  assert.equal(r.status, 0, r.output);
  const bench = spawnSync(join(copy, '../elsewhere/osprel-dev'), ['bench', '4'], { encoding: 'utf8' });
  assert.equal(bench.status, 0, bench.stderr);
  assert.match(bench.stdout.trim().split('\n').at(-1), /^\d+ nodes \d+ nps$/);
  // The other compiler of the two the test run installs, for a quick plain build.
  const clang = /clang/.test(process.env.CXX || '');
  const other = shell(`make build BUILD=build-cxx LTO=OFF PGO=OFF CXX=${clang ? 'g++' : 'clang++'}`);
  assert.equal(other.status, 0, other.output);
  assert.equal(buildInfo('build-cxx').compiler, clang ? 'GNU' : 'Clang');
});

test('a misspelt setting is an error, not another build', () => {
  for (const setting of ['PGO=GENRATE', 'LTO=maybe', 'NATIVE=x', 'TESTS=yes']) {
    const r = shell(`make build BUILD=build-refused ${setting}`);
    assert.equal(r.status, 2, `${setting}: ${r.output}`);
    assert.match(r.output, new RegExp(`${setting}.*(ON|OFF)`));
    assert.equal(spawnSync('test', ['-e', join(copy, 'build-refused')]).status, 1, setting);
  }
});
