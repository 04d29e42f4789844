// The draw recogniser lets the search stop looking at a position, so a position it calls a draw
// must really be one. Random king-and-pawn and wrong-bishop endings are judged by osprel-tool
// recog, and every one it calls a draw is searched by Stockfish: it must not find a win.
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { STOCKFISH, Stockfish, generator, placement } from './stockfish.mjs';

const TOOL = process.env.OSPREL_TOOL || new URL('../../build/osprel-tool', import.meta.url).pathname;
// A longer run: RECOG_SEED=n RECOG_CHECKS=n node --test tests/oracle/recog.test.mjs
const SEED = Number(process.env.RECOG_SEED || 20261220);
const CHECKS = Number(process.env.RECOG_CHECKS || 500);

const file = (sq) => sq % 8;
const rank = (sq) => Math.floor(sq / 8);
const kingDistance = (a, b) => Math.max(Math.abs(file(a) - file(b)), Math.abs(rank(a) - rank(b)));

function bishopAttacks(from, to, occupied) {
  const df = file(to) - file(from);
  const dr = rank(to) - rank(from);
  if (df === 0 || Math.abs(df) !== Math.abs(dr)) return false;
  const step = Math.sign(dr) * 8 + Math.sign(df);
  for (let sq = from + step; sq !== to; sq += step) if (occupied.has(sq)) return false;
  return true;
}

function pawnAttacks(pawn, white, to) {
  const forward = white ? 1 : -1;
  return rank(to) === rank(pawn) + forward && Math.abs(file(to) - file(pawn)) === 1;
}

function toFen(men, whiteToMove) {
  const grid = Array(64).fill('');
  for (const [letter, sq] of men) grid[sq] = letter;
  return `${placement(grid)} ${whiteToMove ? 'w' : 'b'} - - 0 1`;
}

// A legal position of the strong side's king, pawn and optional bishop against a bare king.
// Rook pawns and kings near the pawn are favoured, since that is where the drawing rules live.
function randomEnding(random, withBishop) {
  for (;;) {
    const white = random(2) === 0;  // colour of the strong side
    const fileOfPawn = random(3) === 0 ? random(8) : [0, 7][random(2)];
    const pawn = (1 + random(6)) * 8 + fileOfPawn;
    const near = (sq) => {
      const f = Math.min(7, Math.max(0, file(sq) + random(5) - 2));
      const r = Math.min(7, Math.max(0, rank(sq) + random(5) - 2 + (white ? 1 : -1)));
      return r * 8 + f;
    };
    const strongKing = random(2) ? near(pawn) : random(64);
    const weakKing = random(4) ? near(pawn) : random(64);
    const bishop = withBishop ? random(64) : -1;
    const squares = [pawn, strongKing, weakKing].concat(withBishop ? [bishop] : []);
    if (new Set(squares).size !== squares.length) continue;
    if (kingDistance(strongKing, weakKing) < 2) continue;
    const whiteToMove = random(2) === 0;
    const strongToMove = whiteToMove === white;
    const occupied = new Set(squares);
    // The side not to move must not be in check; only the weak king can be attacked.
    const weakAttacked =
      pawnAttacks(pawn, white, weakKing) || (withBishop && bishopAttacks(bishop, weakKing, occupied));
    if (strongToMove && weakAttacked) continue;
    const men = [
      [white ? 'K' : 'k', strongKing],
      [white ? 'P' : 'p', pawn],
      [white ? 'k' : 'K', weakKing],
    ];
    if (withBishop) men.push([white ? 'B' : 'b', bishop]);
    return toFen(men, whiteToMove);
  }
}

function judge(fens) {
  const result = spawnSync(TOOL, ['recog'], { input: fens.join('\n') + '\n', encoding: 'utf8' });
  assert.equal(result.status, 0, result.stderr);
  const lines = result.stdout.trim().split('\n');
  assert.equal(lines.length, fens.length);
  return lines.map((line) => line.startsWith('draw'));
}

// Stockfish's score of a position.
class Judge extends Stockfish {
  // The score of the side to move after a fixed-depth search: { cp } or { mate }.
  async score(fen, depth) {
    // A fresh hash table for each position: scores left from the previous one must not leak in.
    this.send('ucinewgame');
    this.send('isready');
    await this.until((line) => line === 'readyok');
    this.send(`position fen ${fen}`);
    this.send(`go depth ${depth}`);
    let score = null;
    await this.until((line) => {
      const m = line.match(/ score (cp|mate) (-?\d+)/);
      if (m) score = { [m[1]]: Number(m[2]) };
      return line.startsWith('bestmove');
    });
    return score;
  }
}

test('positions recognised as draws are draws for Stockfish', async () => {
  assert.ok(existsSync(STOCKFISH), `${STOCKFISH} is not installed (tests/run-all.sh installs it)`);
  const random = generator(SEED);
  const fens = [];
  for (let i = 0; i < Math.max(3000, CHECKS * 6); i++) fens.push(randomEnding(random, i % 3 === 2));
  const verdicts = judge(fens);
  const draws = fens.filter((_, i) => verdicts[i]);
  // The generator aims at the rules: a good share of its positions must be recognised.
  assert.ok(draws.length > 300, `only ${draws.length} positions recognised`);

  const engine = new Judge();
  try {
    engine.send('uci');
    await engine.until((line) => line === 'uciok');
    engine.send('isready');
    await engine.until((line) => line === 'readyok');
    const wrong = [];
    // A win shows a mate or a score of several pawns. A shallow search of a wrong-bishop draw
    // can show such a score too, before it sees the fortress, so a suspect is searched again
    // deeper before it counts.
    const decisive = (score) => score === null || score.mate !== undefined || Math.abs(score.cp) > 300;
    for (const fen of draws.slice(0, CHECKS)) {
      if (!decisive(await engine.score(fen, 14))) continue;
      const deep = await engine.score(fen, 28);
      if (decisive(deep)) wrong.push(`${fen} -> ${JSON.stringify(deep)}`);
    }
    assert.deepEqual(wrong, [], `recognised as draws but won:\n${wrong.join('\n')}`);
  } finally {
    engine.quit();
  }
});
