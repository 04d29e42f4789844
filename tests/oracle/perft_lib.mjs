// Shared by the perft cross-checks and the perft benchmark: osprel-tool perft and Stockfish's
// `go perft`, both with a timeout on every wait, so that a hung program fails the run instead of
// hanging it.
import { spawn, execFile } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';

export const TOOL =
  process.env.OSPREL_TOOL || new URL('../../build/osprel-tool', import.meta.url).pathname;
export const STOCKFISH = process.env.STOCKFISH || '/usr/games/stockfish';
export const START_FEN = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';

// The positions of perft.epd: { fen, counts: [D1, D2, ...] }.
export function readEpd() {
  const text = readFileSync(new URL('./perft.epd', import.meta.url), 'utf8');
  return text
    .split('\n')
    .filter((line) => line.trim() !== '')
    .map((line) => {
      const [fen, ...fields] = line.split(';').map((f) => f.trim());
      const counts = [];
      for (const f of fields) {
        const m = /^D(\d+)\s+(\d+)$/.exec(f);
        if (m) counts[Number(m[1]) - 1] = Number(m[2]);
      }
      return { fen, counts };
    });
}

export function requireStockfish() {
  if (!existsSync(STOCKFISH)) {
    throw new Error(`${STOCKFISH} not found: install Debian's stockfish package (apt-get install stockfish)`);
  }
}

// Runs osprel-tool perft (tool: another build's osprel-tool). Returns { nodes, ms, divide: Map<move, count> }.
// With chess960 the board castles by the Chess960 rules and writes castling as king takes rook.
export function osprelPerft(fen, depth, { divide = false, bulk = false, check = false, chess960 = false, timeoutMs = 60000, tool = TOOL } = {}) {
  const args = ['perft', String(depth), fen];
  if (divide) args.push('--divide');
  if (bulk) args.push('--bulk');
  if (check) args.push('--check');
  if (chess960) args.push('--chess960');
  return new Promise((resolve, reject) => {
    execFile(tool, args, { timeout: timeoutMs, maxBuffer: 1 << 24 }, (error, stdout, stderr) => {
      if (error) {
        reject(new Error(`osprel-tool ${args.join(' ')} failed (${error.killed ? 'timed out' : `exit ${error.code}`}):\n${stdout}${stderr}`));
        return;
      }
      const lines = stdout.trim().split('\n');
      const last = /^nodes (\d+) time (\d+) nps (\d+)$/.exec(lines[lines.length - 1] || '');
      if (!last) {
        reject(new Error(`osprel-tool ${args.join(' ')}: no summary line in\n${stdout}`));
        return;
      }
      const map = new Map();
      for (const line of lines.slice(0, -1)) {
        const m = /^(\S+) (\d+)$/.exec(line);
        if (m) map.set(m[1], Number(m[2]));
      }
      resolve({ nodes: Number(last[1]), ms: Number(last[2]), divide: map });
    });
  });
}

// Stockfish on pipes, one line at a time; with chess960, in its Chess960 mode.
export class Stockfish {
  constructor({ chess960 = false } = {}) {
    requireStockfish();
    this.proc = spawn(STOCKFISH, [], { stdio: ['pipe', 'pipe', 'pipe'] });
    this.lines = [];
    this.partial = '';
    this.waiter = null;
    this.closed = false;
    this.proc.stdout.setEncoding('utf8');
    this.proc.stdout.on('data', (chunk) => {
      this.partial += chunk;
      let nl;
      while ((nl = this.partial.indexOf('\n')) >= 0) {
        this.lines.push(this.partial.slice(0, nl).replace(/\r$/, ''));
        this.partial = this.partial.slice(nl + 1);
      }
      if (this.waiter) this.waiter();
    });
    this.proc.stdin.on('error', () => {});
    this.proc.on('close', () => {
      this.closed = true;
      if (this.waiter) this.waiter();
    });
    if (chess960) this.send('setoption name UCI_Chess960 value true');
  }

  send(line) {
    this.proc.stdin.write(line + '\n');
  }

  // Collects lines until one satisfies done(line); that line is the last one returned.
  async readUntil(done, timeoutMs = 60000) {
    const out = [];
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      while (this.lines.length > 0) {
        const line = this.lines.shift();
        out.push(line);
        if (done(line)) return out;
      }
      if (this.closed) throw new Error(`stockfish exited; last lines:\n${out.slice(-5).join('\n')}`);
      const left = deadline - Date.now();
      if (left <= 0) throw new Error(`stockfish did not answer within ${timeoutMs} ms`);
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

  async ready() {
    this.send('isready');
    await this.readUntil((l) => l === 'readyok', 10000);
  }

  position(fen, moves = []) {
    this.send(`position fen ${fen}${moves.length ? ' moves ' + moves.join(' ') : ''}`);
  }

  // `go perft`: { nodes, divide: Map<move, count>, ms } (ms measured around the command).
  async perft(fen, depth, moves = [], timeoutMs = 120000) {
    this.position(fen, moves);
    await this.ready();
    const start = process.hrtime.bigint();
    this.send(`go perft ${depth}`);
    const lines = await this.readUntil((l) => l.startsWith('Nodes searched:'), timeoutMs);
    const ms = Number(process.hrtime.bigint() - start) / 1e6;
    const divide = new Map();
    for (const line of lines) {
      const m = /^(\S+): (\d+)$/.exec(line);
      if (m) divide.set(m[1], Number(m[2]));
    }
    const nodes = Number(lines[lines.length - 1].split(':')[1]);
    return { nodes, divide, ms };
  }

  // The legal moves of a position, as Stockfish lists them.
  async legalMoves(fen, moves = []) {
    return [...(await this.perft(fen, 1, moves, 10000)).divide.keys()];
  }

  // The FEN of a position reached by moves, as Stockfish writes it.
  async fen(fen, moves = []) {
    this.position(fen, moves);
    this.send('d');
    const lines = await this.readUntil((l) => l.startsWith('Checkers:'), 10000);
    const line = lines.find((l) => l.startsWith('Fen: '));
    if (!line) throw new Error('stockfish printed no FEN');
    return line.slice(5).trim();
  }

  async quit() {
    if (this.closed) return;
    this.send('quit');
    await new Promise((resolve) => {
      const timer = setTimeout(() => {
        this.proc.kill('SIGKILL');
        resolve();
      }, 5000);
      this.proc.on('close', () => {
        clearTimeout(timer);
        resolve();
      });
    });
  }
}

// A small seeded generator (mulberry32), so that the random positions are the same every run.
export function seededRandom(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// The moves on which two divides disagree, for a readable failure.
export function divideDiff(ours, theirs) {
  const out = [];
  for (const [move, count] of theirs) {
    if (!ours.has(move)) out.push(`${move}: missing (stockfish ${count})`);
    else if (ours.get(move) !== count) out.push(`${move}: ${ours.get(move)} (stockfish ${count})`);
  }
  for (const [move, count] of ours) {
    if (!theirs.has(move)) out.push(`${move}: not legal for stockfish (osprel ${count})`);
  }
  return out;
}

