// Talks to the real osprel binary over pipes the way a GUI does: one line at a time, and every
// read has a timeout so that a hung engine fails the test instead of hanging the run.
import { spawn } from 'node:child_process';
import assert from 'node:assert/strict';

export const BIN = process.env.OSPREL_BIN || new URL('../../build/osprel', import.meta.url).pathname;

export const BANNER =
  'Osprel II 3.1.2SE UCI based on Lumbra 2.1 by Orvik Brundell and Iselmo Morvane. ' +
  'Settings by Halvin Quenstad';

export class Engine {
  constructor() {
    this.proc = spawn(BIN, [], { stdio: ['pipe', 'pipe', 'pipe'] });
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

  // Closes standard input: the engine sees the end of its input.
  close() {
    this.proc.stdin.end();
  }

  // Resolves with the next line (consuming it); rejects after ms milliseconds or when the
  // engine exits first.
  nextLine(ms = 5000) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        reject(new Error(`no line from the engine within ${ms} ms; last lines:\n` +
          this.all.slice(-10).join('\n')));
      }, ms);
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
        reject(new Error(`engine did not exit within ${ms} ms`));
      }, ms);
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
  static async start() {
    const e = new Engine();
    await e.expectLine(BANNER);
    return e;
  }
}

// Runs the engine on a whole input text (standard input closed afterwards) and resolves with
// its output lines, its standard error and its exit status.
export function runWithInput(input, ms = 10000) {
  return new Promise((resolve, reject) => {
    const proc = spawn(BIN, [], { stdio: ['pipe', 'pipe', 'pipe'] });
    let out = '';
    let err = '';
    proc.stdout.setEncoding('utf8');
    proc.stderr.setEncoding('utf8');
    proc.stdout.on('data', (c) => { out += c; });
    proc.stderr.on('data', (c) => { err += c; });
    proc.stdin.on('error', () => {});
    const timer = setTimeout(() => {
      proc.kill('SIGKILL');
      reject(new Error(`engine did not finish within ${ms} ms; output:\n${out}`));
    }, ms);
    proc.on('close', (code, signal) => {
      clearTimeout(timer);
      const lines = out.split('\n');
      if (lines[lines.length - 1] === '') lines.pop();
      resolve({ lines, stderr: err, code, signal });
    });
    proc.stdin.end(input);
  });
}
