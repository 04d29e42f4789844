// Standard output may be non-blocking (a parent that hands the engine one non-blocking socket
// for both streams, as some bots and servers do): a line that finds the output full must wait
// for the reader, never be dropped. A closed output still ends the engine.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync } from 'node:fs';
import net from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { BIN, BANNER, SLOW } from './engine.mjs';

// Sets O_NONBLOCK on standard input and output (one socket here, so one flag), then runs the
// engine in its place. Node's spawn leaves the standard streams blocking, so the flag is set
// after it. Perl is part of every Debian system (perl-base is essential), Fcntl included.
const NONBLOCK = [
  '-e',
  'use Fcntl; for my $h (*STDIN, *STDOUT) { my $f = fcntl($h, F_GETFL, 0) or die "F_GETFL: $!"; ' +
    'fcntl($h, F_SETFL, $f | O_NONBLOCK) or die "F_SETFL: $!" } exec { $ARGV[0] } @ARGV or die "exec: $!"',
  BIN,
];

// A connected pair of Unix sockets: [ours, the one the engine gets].
async function socketPair() {
  const path = join(mkdtempSync(join(tmpdir(), 'osprel-socket-')), 's');
  const server = net.createServer();
  const theirs = new Promise((resolve) => server.once('connection', resolve));
  await new Promise((resolve) => server.listen(path, resolve));
  const ours = net.connect(path);
  await new Promise((resolve) => ours.once('connect', resolve));
  const engineSide = await theirs;
  server.close();
  return [ours, engineSide];
}

test('over one non-blocking socket, with a reader that pauses for 2 s, no line is lost', async () => {
  const [ours, engineSide] = await socketPair();
  const proc = spawn('perl', NONBLOCK, { stdio: [engineSide, engineSide, 'pipe'] });
  engineSide.destroy();  // the engine has its own copies
  let stderr = '';
  proc.stderr.on('data', (c) => { stderr += c; });
  const exited = new Promise((resolve) => proc.on('close', (code, signal) => resolve({ code, signal })));
  try {
    // The flag really is set on the engine's output (where /proc tells).
    await new Promise((r) => setTimeout(r, 300));
    const fdinfo = `/proc/${proc.pid}/fdinfo/1`;
    if (existsSync(fdinfo)) {
      const flags = /^flags:\s+([0-7]+)$/m.exec(readFileSync(fdinfo, 'utf8'));
      assert.ok(flags && (parseInt(flags[1], 8) & 0o4000) !== 0, 'O_NONBLOCK is not set');
    }
    // 2,000 listings (some 4.6 MB, far more than the socket holds) and a search, not read for
    // 2 s: the engine finds its output full many times over.
    ours.write('uci\n'.repeat(2000) + 'setoption name OwnBook value false\nposition startpos\ngo depth 3\n');
    await new Promise((r) => setTimeout(r, 2000));
    let text = '';
    const done = new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`no bestmove within ${30 * SLOW} s; ` +
        `${text.split('\n').filter((l) => l === 'uciok').length} uciok lines; stderr: ${stderr}`)), 30000 * SLOW);
      ours.on('data', (c) => {
        text += c;
        if (/\nbestmove [^\n]*\n/.test(text)) {
          clearTimeout(timer);
          resolve();
        }
      });
    });
    ours.setEncoding('utf8');
    await done;
    const lines = text.split('\n');
    assert.equal(lines[0], BANNER);
    assert.equal(lines.filter((l) => l === 'uciok').length, 2000);
    assert.equal(lines.filter((l) => l === 'id name Osprel II 3.1.2SE').length, 2000);
    // Every line arrived whole: each one is a line the engine prints.
    const known = /^(id |option name |uciok$|info |bestmove |Osprel II |$)/;
    assert.deepEqual(lines.filter((l) => !known.test(l)), []);
    ours.write('quit\n');
    assert.deepEqual(await exited, { code: 0, signal: null });
    assert.equal(stderr, '');
  } finally {
    proc.kill('SIGKILL');
    ours.destroy();
  }
});

// A search prints its lines; the reader closes its end of the output and goes on writing
// nothing. The engine ends at its next line: by SIGPIPE, or, where the parent ignores that
// signal, through the failed write.
for (const ignored of [false, true]) {
  test(`a closed output ends the engine during a search (SIGPIPE ${ignored ? 'ignored' : 'as it comes'})`, async () => {
    const args = ignored ? ['-e', '$SIG{PIPE} = "IGNORE"; exec { $ARGV[0] } @ARGV or die "exec: $!"', BIN] : [];
    const proc = spawn(ignored ? 'perl' : BIN, args, { stdio: ['pipe', 'pipe', 'pipe'] });
    let stderr = '';
    proc.stderr.on('data', (c) => { stderr += c; });
    proc.stdin.on('error', () => {});
    const exited = new Promise((resolve) => proc.on('close', (code, signal) => resolve({ code, signal })));
    try {
      await new Promise((resolve) => proc.stdout.once('data', resolve));  // the banner
      proc.stdin.write('setoption name OwnBook value false\ngo infinite\n');
      proc.stdout.destroy();
      let timer;
      const end = await Promise.race([exited,
        new Promise((r) => { timer = setTimeout(() => r('still running'), 10000 * SLOW); })]);
      clearTimeout(timer);
      if (process.env.OSPREL_WINE) {
        // Windows has no SIGPIPE: the failed write ends the engine.
        assert.deepEqual(end, { code: 1, signal: null });
        assert.match(stderr, /^send\(\): WriteFile\(\): [^\n]+\n$/);
      } else if (ignored) {
        assert.deepEqual(end, { code: 1, signal: null });
        assert.match(stderr, /^send\(\): write\(\): Broken pipe\n$/);
      } else {
        assert.deepEqual(end, { code: null, signal: 'SIGPIPE' });
      }
    } finally {
      proc.kill('SIGKILL');
    }
  });
}
