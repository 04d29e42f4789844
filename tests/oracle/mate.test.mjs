// Forced mates in one to four moves. Stockfish confirms each mate and its length; then the real
// osprel binary, searching to a fixed depth of 2N plies for a mate in N (one ply more than the
// mate itself, because near the leaves the search prunes quiet moves and may first find a longer
// mate), must report exactly that mate ("score mate N") and play a legal move; a mate in one
// must be delivered at once, as chess.js confirms.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { Chess } from 'chess.js';

const OSPREL = process.env.OSPREL_BIN || new URL('../../build/osprel', import.meta.url).pathname;
const STOCKFISH = process.env.STOCKFISH || '/usr/games/stockfish';

const POSITIONS = [
  // mates in one
  '6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1',
  'r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4',
  'rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2',
  '6rk/6pp/8/6N1/8/8/8/6K1 w - - 0 1',
  '4r1k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1',
  '5rk1/5pp1/6P1/8/8/8/7Q/6K1 w - - 0 1',
  '8/8/8/8/8/1k6/2q5/K7 b - - 0 1',
  // mates in two
  '7k/8/8/8/8/8/R7/1R4K1 w - - 0 1',
  'r5k1/5ppp/8/8/8/8/3R1PPP/3R2K1 w - - 0 1',
  'r2qkbnr/ppp2ppp/2np4/4N3/2B1P1b1/2N5/PPPP1PPP/R1BbK2R w KQkq - 0 6',
  '4kb1r/p2n1ppp/4q3/4p1B1/4P3/1Q6/PPP2PPP/2KR4 w k - 1 16',
  '2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1',
  'r1bq2r1/b4pk1/p1pp1p2/1p2pP2/1P2P1PB/3P4/1PPQ2P1/R3K2R w - - 0 1',
  '6k1/6p1/6K1/8/8/8/8/7R w - - 0 1',
  // mates in three
  '8/8/8/8/8/2K5/1R6/k7 w - - 0 1',
  '6k1/5p1p/6p1/8/8/8/1B3PPP/1Q4K1 w - - 0 1',
  '8/k7/8/2K5/8/8/8/7R w - - 0 1',
  '7k/5Kpp/8/8/8/8/8/6R1 w - - 0 1',
  // mates in four
  '5r1k/6pp/8/6N1/8/1Q6/8/6K1 w - - 0 1',
  'k7/8/8/8/2K5/8/8/6Q1 w - - 0 1',
  '8/k7/8/8/2K5/8/7Q/8 w - - 0 1',
  '8/8/k7/8/3K4/8/8/6Q1 w - - 0 1',
  '7k/8/8/8/5K2/8/8/1Q6 w - - 0 1',
  // the side to move is mated in one whatever it plays
  '8/8/8/8/8/8/2k5/K1q5 w - - 0 1',
];

// A UCI engine on pipes: one line at a time, every wait bounded.
class Uci {
  constructor(path) {
    this.proc = spawn(path, [], { stdio: ['pipe', 'pipe', 'pipe'] });
    this.lines = [];
    this.partial = '';
    this.waiter = null;
    this.closed = false;
    this.proc.stdout.setEncoding('utf8');
    this.proc.stdout.on('data', (chunk) => {
      this.partial += chunk;
      let nl;
      while ((nl = this.partial.indexOf('\n')) >= 0) {
        this.lines.push(this.partial.slice(0, nl));
        this.partial = this.partial.slice(nl + 1);
      }
      if (this.waiter) this.waiter();
    });
    this.proc.on('close', () => {
      this.closed = true;
      if (this.waiter) this.waiter();
    });
    this.proc.stdin.on('error', () => {});
  }

  send(line) {
    this.proc.stdin.write(line + '\n');
  }

  // Resolves with every line up to and including the first that matches.
  readUntil(pattern, ms) {
    return new Promise((resolve, reject) => {
      const got = [];
      const timer = setTimeout(() => {
        this.waiter = null;
        reject(new Error(`no line matching ${pattern} within ${ms} ms:\n${got.slice(-8).join('\n')}`));
      }, ms);
      const attempt = () => {
        while (this.lines.length > 0) {
          const line = this.lines.shift();
          got.push(line);
          if (pattern.test(line)) {
            clearTimeout(timer);
            this.waiter = null;
            resolve(got);
            return;
          }
        }
        if (this.closed) {
          clearTimeout(timer);
          this.waiter = null;
          reject(new Error(`engine exited while waiting for ${pattern}:\n${got.join('\n')}`));
          return;
        }
        this.waiter = attempt;
      };
      attempt();
    });
  }

  // Searches the position and returns the last reported mate distance of line 1 and the move.
  async mateSearch(fen, go, ms) {
    this.send(`position fen ${fen}`);
    this.send(go);
    const lines = await this.readUntil(/^bestmove /, ms);
    let mate = null;
    for (const line of lines) {
      const m = / score (mate|cp) (-?\d+)/.exec(line);
      if (m && !/ multipv [2-9]/.test(line)) mate = m[1] === 'mate' ? Number(m[2]) : null;
    }
    return { mate, bestmove: lines.at(-1).split(' ')[1] };
  }

  quit() {
    this.send('quit');
    this.proc.stdin.end();
  }
}

test('Stockfish confirms every mate, and osprel finds it at its depth with the same length', async () => {
  const stockfish = new Uci(STOCKFISH);
  const osprel = new Uci(OSPREL);
  try {
    stockfish.send('uci');
    await stockfish.readUntil(/^uciok$/, 10000);
    osprel.send('uci');
    await osprel.readUntil(/^uciok$/, 10000);
    osprel.send('setoption name OwnBook value false');

    for (const fen of POSITIONS) {
      stockfish.send('ucinewgame');
      const oracle = await stockfish.mateSearch(fen, 'go depth 24', 60000);
      assert.ok(oracle.mate !== null && Math.abs(oracle.mate) >= 1 && Math.abs(oracle.mate) <= 4,
        `Stockfish does not see a mate in 1..4 in ${fen}: ${oracle.mate}`);

      const n = oracle.mate;
      const depth = 2 * Math.abs(n);
      osprel.send('ucinewgame');
      const ours = await osprel.mateSearch(fen, `go depth ${depth}`, 60000);
      assert.equal(ours.mate, n, `${fen}: osprel at depth ${depth} reports mate ${ours.mate}, Stockfish ${n}`);

      const chess = new Chess(fen);
      let played = null;
      try {
        played = chess.move({ from: ours.bestmove.slice(0, 2), to: ours.bestmove.slice(2, 4),
          promotion: ours.bestmove[4] });
      } catch {
        played = null;
      }
      assert.ok(played, `${fen}: bestmove ${ours.bestmove} is not legal`);
      if (n === 1) assert.ok(chess.isCheckmate(), `${fen}: ${ours.bestmove} does not mate`);
    }
  } finally {
    stockfish.quit();
    osprel.quit();
  }
});
