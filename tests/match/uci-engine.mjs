// A UCI engine as a GUI sees it: a child process, lines in, lines out, every wait bounded.
// With record, every line both ways is kept with its time (transcript); with check, every line
// the engine writes is passed to check(line), and what it returns (a complaint, or null) is
// kept with the line in malformed.
import { spawn } from 'node:child_process';

export class UciEngine {
  constructor(path, { name, options = {}, args = [], record = false, check = null } = {}) {
    this.path = path;
    this.name = name ?? path.split('/').pop();
    this.options = options;
    this.born = Date.now();
    this.transcript = record ? [] : null;
    this.check = check;
    this.malformed = [];
    this.lines = [];
    this.waiters = [];
    this.exited = null;
    this.stderr = '';
    this.proc = spawn(path, args, { stdio: ['pipe', 'pipe', 'pipe'] });
    this.proc.on('error', (err) => this.onExit(null, err.message));
    this.proc.on('exit', (code, signal) => this.onExit(code, signal));
    this.proc.stdin.on('error', () => {});
    let pending = '';
    this.proc.stdout.on('data', (chunk) => {
      pending += chunk.toString();
      let nl;
      while ((nl = pending.indexOf('\n')) >= 0) {
        const line = pending.slice(0, nl).replace(/\r$/, '');
        pending = pending.slice(nl + 1);
        this.transcript?.push(`${Date.now() - this.born} < ${line}`);
        const complaint = this.check?.(line);
        if (complaint) this.malformed.push({ line, complaint });
        this.lines.push(line);
        this.wake();
      }
    });
    this.proc.stderr.on('data', (chunk) => {
      this.stderr += chunk.toString();
    });
  }

  onExit(code, signal) {
    if (this.exited) return;
    this.exited = { code, signal };
    this.transcript?.push(`${Date.now() - this.born} exit ${code ?? signal}`);
    this.wake();
  }

  wake() {
    const waiters = this.waiters;
    this.waiters = [];
    for (const w of waiters) w();
  }

  send(line) {
    this.transcript?.push(`${Date.now() - this.born} > ${line}`);
    if (!this.exited) this.proc.stdin.write(line + '\n');
  }

  // Resolves with { line, before } once a line satisfies test, consuming every line up to it.
  // Rejects with reason 'timeout' or 'crash'.
  waitFor(test, timeoutMs) {
    return new Promise((resolve, reject) => {
      const deadline = Date.now() + timeoutMs;
      let timer = null;
      const check = () => {
        const i = this.lines.findIndex(test);
        if (i >= 0) {
          const before = this.lines.splice(0, i + 1);
          const line = before.pop();
          clearTimeout(timer);
          resolve({ line, before });
          return;
        }
        if (this.exited) {
          clearTimeout(timer);
          const err = new Error(`${this.name} exited (${this.exited.code ?? this.exited.signal})`);
          err.reason = 'crash';
          reject(err);
          return;
        }
        this.waiters.push(check);
      };
      timer = setTimeout(() => {
        this.waiters = this.waiters.filter((w) => w !== check);
        const err = new Error(`${this.name}: no answer within ${timeoutMs} ms`);
        err.reason = 'timeout';
        reject(err);
      }, Math.max(0, deadline - Date.now()));
      check();
    });
  }

  async start(timeoutMs = 10000) {
    this.send('uci');
    const { before } = await this.waitFor((l) => l === 'uciok', timeoutMs);
    this.id = before.find((l) => l.startsWith('id name '))?.slice(8) ?? this.name;
    for (const [name, value] of Object.entries(this.options)) {
      this.send(`setoption name ${name} value ${value}`);
    }
    await this.ready(timeoutMs);
  }

  async ready(timeoutMs = 10000) {
    this.send('isready');
    await this.waitFor((l) => l === 'readyok', timeoutMs);
  }

  async quit(timeoutMs = 2000) {
    if (this.exited) return this.exited;
    this.send('quit');
    await new Promise((resolve) => {
      const t = setTimeout(() => {
        this.proc.kill('SIGKILL');
        resolve();
      }, timeoutMs);
      this.proc.once('exit', () => {
        clearTimeout(t);
        resolve();
      });
    });
    return this.exited;
  }
}
