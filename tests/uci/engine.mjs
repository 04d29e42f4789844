// Talks to the real osprel binary over pipes the way a GUI does: one line at a time, and every
// read has a timeout so that a hung engine fails the test instead of hanging the run.
import { spawn } from 'node:child_process';
import assert from 'node:assert/strict';

// Slower builds (the ThreadSanitizer build, the Windows build under Wine) multiply every
// timeout by OSPREL_SLOW, so that a late answer fails the test only when it is really late.
export const SLOW = Number(process.env.OSPREL_SLOW || 1);

export const BIN = process.env.OSPREL_BIN || new URL('../../build/osprel', import.meta.url).pathname;

export const BANNER =
  'Osprel II 3.1.2SE UCI based on Lumbra 2.1 by Orvik Brundell and Iselmo Morvane. ' +
  'Settings by Halvin Quenstad';

// The 29 options of the engine's original design, listed first, in its own order, with their
// defaults.
export const DESIGNED_OPTION_LINES = [
  'option name Hash type spin default 16 min 4 max 1024',
  'option name Search Time type spin default 0 min 0 max 3600',
  'option name Search Depth type spin default 0 min 0 max 20',
  'option name Ponder type check default false',
  'option name OwnBook type check default true',
  'option name BookFile type string default performance.bin',
  'option name MultiPV type spin default 1 min 1 max 10',
  'option name NullMove Pruning type combo default Always var Always var Fail High var Never',
  'option name NullMove Reduction type spin default 3 min 1 max 4',
  'option name Verification Search type combo default Always var Always var Endgame var Never',
  'option name Verification Reduction type spin default 5 min 1 max 6',
  'option name History Pruning type check default true',
  'option name History Threshold type spin default 70 min 0 max 100',
  'option name Futility Pruning type check default true',
  'option name Futility Margin type spin default 100 min 0 max 500',
  'option name Extended Futility Margin type spin default 300 min 0 max 900',
  'option name Delta Pruning type check default true',
  'option name Delta Margin type spin default 50 min 0 max 500',
  'option name Quiescence Check Plies type spin default 1 min 0 max 2',
  'option name Material type spin default 100 min 0 max 400',
  'option name Piece Activity type spin default 100 min 0 max 400',
  'option name King Safety type spin default 100 min 0 max 400',
  'option name Pawn Structure type spin default 100 min 0 max 400',
  'option name Passed Pawns type spin default 100 min 0 max 400',
  'option name Osprel Lazy Eval type check default true',
  'option name Osprel Lazy Eval Margin type spin default 200 min 0 max 900',
  'option name Osprel King Safety type check default false',
  'option name Osprel King Safety Margin type spin default 1700 min 500 max 3000',
  'option name Osprel Extended History Pruning type check default false',
];

// The options added since, listed after the designed ones.
export const NEW_OPTION_LINES = [
  'option name Threads type spin default 1 min 1 max 256',
  'option name UCI_Chess960 type check default false',
  'option name Move Overhead type spin default 0 min 0 max 5000',
  'option name UCI_ShowWDL type check default false',
  'option name UCI_LimitStrength type check default false',
  'option name UCI_Elo type spin default 1500 min 1320 max 2000',
  'option name SyzygyPath type string default <empty>',
  'option name SyzygyProbeDepth type spin default 1 min 1 max 100',
  'option name Syzygy50MoveRule type check default true',
  'option name SyzygyProbeLimit type spin default 7 min 0 max 7',
];

export const OPTION_LINES = [...DESIGNED_OPTION_LINES, ...NEW_OPTION_LINES];

export const UCI_ANSWER = [
  'id name Osprel II 3.1.2SE',
  'id author Orvik Brundell and Iselmo Morvane',
  ...OPTION_LINES,
  'uciok',
];

export class Engine {
  // command and args: what to run instead of the binary itself (a wrapper that execs it).
  constructor({ command = BIN, args = [] } = {}) {
    this.proc = spawn(command, args, { stdio: ['pipe', 'pipe', 'pipe'] });
    this.lines = [];      // complete stdout lines not yet consumed
    this.all = [];        // every stdout line ever received, in order
    this.partial = '';
    this.stderr = '';
    this.waiters = [];
    this.exited = null;   // { code, signal } once the process has ended
    this.proc.stdout.setEncoding('utf8');
    this.proc.stderr.setEncoding('utf8');
    this.proc.stdout.on('data', (chunk) => {
      this.partial += chunk;
      let nl;
      while ((nl = this.partial.indexOf('\n')) >= 0) {
        const line = this.partial.slice(0, nl);
        this.partial = this.partial.slice(nl + 1);
        this.lines.push(line);
        this.all.push(line);
      }
      this.wake();
    });
    this.proc.stderr.on('data', (chunk) => {
      this.stderr += chunk;
    });
    this.proc.stdin.on('error', () => {});  // writing to an engine that has exited
    this.exitPromise = new Promise((resolve) => {
      this.proc.on('close', (code, signal) => {
        this.exited = { code, signal };
        this.wake();
        resolve(this.exited);
      });
    });
  }

  wake() {
    const waiters = this.waiters;
    this.waiters = [];
    for (const w of waiters) w();
  }

  send(text) {
    this.proc.stdin.write(text.endsWith('\n') ? text : text + '\n');
  }

  // Writes the text as it is, without adding a line feed.
  write(text) {
    this.proc.stdin.write(text);
  }

  // Closes standard input: the engine sees the end of its input.
  close() {
    this.proc.stdin.end();
  }

  // Resolves with the next line (consuming it); rejects after ms milliseconds or when the
  // engine exits first.
  nextLine(ms = 5000) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        reject(new Error(`no line from the engine within ${ms * SLOW} ms; last lines:\n` +
          this.all.slice(-10).join('\n')));
      }, ms * SLOW);
      const attempt = () => {
        if (this.lines.length > 0) {
          clearTimeout(timer);
          resolve(this.lines.shift());
        } else if (this.exited) {
          clearTimeout(timer);
          reject(new Error(`engine exited (${JSON.stringify(this.exited)}) while a line was awaited; ` +
            `stderr: ${this.stderr}`));
        } else {
          this.waiters.push(attempt);
        }
      };
      attempt();
    });
  }

  // Reads lines until one matches; resolves with all lines read, the matching one last.
  async readUntil(pattern, ms = 5000) {
    const deadline = Date.now() + ms;
    const got = [];
    for (;;) {
      const left = deadline - Date.now();
      if (left <= 0) throw new Error(`no line matching ${pattern} within ${ms} ms; read:\n${got.join('\n')}`);
      const line = await this.nextLine(left);
      got.push(line);
      if (typeof pattern === 'string' ? line === pattern : pattern.test(line)) return got;
    }
  }

  async expectLine(expected, ms = 5000) {
    const line = await this.nextLine(ms);
    if (expected instanceof RegExp) assert.match(line, expected);
    else assert.equal(line, expected);
    return line;
  }

  // Sends isready and resolves with the lines printed before its readyok: every command sent
  // earlier has then been read and served (or refused).
  async sync(ms = 10000) {
    this.send('isready');
    const got = await this.readUntil('readyok', ms);
    return got.slice(0, -1);
  }

  // Asserts that nothing is printed for ms milliseconds.
  async expectSilence(ms = 300) {
    await new Promise((r) => setTimeout(r, ms));
    assert.deepEqual(this.lines, [], 'the engine printed lines it should not have');
  }

  // Resolves with { code, signal } once the engine has exited; rejects after ms milliseconds
  // (and kills the engine).
  async waitExit(ms = 5000) {
    let timer;
    const timeout = new Promise((_, reject) => {
      timer = setTimeout(() => {
        this.kill();
        reject(new Error(`engine did not exit within ${ms * SLOW} ms`));
      }, ms * SLOW);
    });
    try {
      return await Promise.race([this.exitPromise, timeout]);
    } finally {
      clearTimeout(timer);
    }
  }

  kill() {
    if (!this.exited) this.proc.kill('SIGKILL');
  }

  // Starts an engine and consumes its banner.
  static async start(spawnWith) {
    const e = new Engine(spawnWith);
    await e.expectLine(BANNER);
    return e;
  }
}

// Runs the engine on a whole input text (standard input closed afterwards) and resolves with
// its output lines, its standard error and its exit status. memoryKb limits the engine's address
// space (through the shell's ulimit) to make an allocation fail.
export function runWithInput(input, ms = 10000, { memoryKb } = {}) {
  return new Promise((resolve, reject) => {
    const proc = memoryKb
      ? spawn('/bin/sh', ['-c', `ulimit -v ${memoryKb} && exec "$0"`, BIN], { stdio: ['pipe', 'pipe', 'pipe'] })
      : spawn(BIN, [], { stdio: ['pipe', 'pipe', 'pipe'] });
    let out = '';
    let err = '';
    proc.stdout.setEncoding('utf8');
    proc.stderr.setEncoding('utf8');
    proc.stdout.on('data', (c) => { out += c; });
    proc.stderr.on('data', (c) => { err += c; });
    proc.stdin.on('error', () => {});
    const timer = setTimeout(() => {
      proc.kill('SIGKILL');
      reject(new Error(`engine did not finish within ${ms * SLOW} ms; output:\n${out}`));
    }, ms * SLOW);
    proc.on('close', (code, signal) => {
      clearTimeout(timer);
      const lines = out.split('\n');
      if (lines[lines.length - 1] === '') lines.pop();
      resolve({ lines, stderr: err, code, signal });
    });
    proc.stdin.end(input);
  });
}
