// What the oracle tests that ask Stockfish share: a FEN's placement field, a seeded generator, so that a failure names
// positions that come back on every run, and Stockfish over pipes, one line at a time, every
// wait bounded.
import { spawn } from 'node:child_process';

export const STOCKFISH = process.env.STOCKFISH || '/usr/games/stockfish';

export function generator(seed) {
  let state = seed >>> 0;
  return (n) => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) % n;
  };
}

// The piece-placement field of a FEN for a board of 64 squares (a1 first), each a piece letter
// or empty.
export function placement(grid) {
  const rows = [];
  for (let r = 7; r >= 0; r--) {
    let row = '';
    let empty = 0;
    for (let f = 0; f < 8; f++) {
      const c = grid[r * 8 + f];
      if (!c) {
        empty++;
      } else {
        if (empty) row += empty;
        empty = 0;
        row += c;
      }
    }
    if (empty) row += empty;
    rows.push(row);
  }
  return rows.join('/');
}

// A Stockfish process; options (name: value) are set after uci.
export class Stockfish {
  constructor(options = {}) {
    this.proc = spawn(STOCKFISH, [], { stdio: ['pipe', 'pipe', 'ignore'] });
    this.lines = [];
    this.partial = '';
    this.waiter = null;
    this.proc.stdout.setEncoding('utf8');
    this.proc.stdout.on('data', (chunk) => {
      this.partial += chunk;
      let nl;
      while ((nl = this.partial.indexOf('\n')) >= 0) {
        this.lines.push(this.partial.slice(0, nl).trim());
        this.partial = this.partial.slice(nl + 1);
      }
      if (this.waiter) this.waiter();
    });
    const names = Object.entries(options);
    if (names.length) {
      this.send('uci');
      for (const [name, value] of names) this.send(`setoption name ${name} value ${value}`);
    }
  }

  send(text) {
    this.proc.stdin.write(text + '\n');
  }

  // The first line that the predicate accepts, the lines before it dropped.
  async until(predicate, ms = 60000) {
    const deadline = Date.now() + ms;
    for (;;) {
      while (this.lines.length) {
        const line = this.lines.shift();
        if (predicate(line)) return line;
      }
      const left = deadline - Date.now();
      if (left <= 0) throw new Error('Stockfish did not answer in time');
      await new Promise((resolve) => {
        const timer = setTimeout(resolve, left);
        this.waiter = () => {
          clearTimeout(timer);
          resolve();
        };
      });
      this.waiter = null;
    }
  }

  quit() {
    this.send('quit');
  }
}
