// Chess960 perft against Stockfish in its Chess960 mode (`setoption name UCI_Chess960 value
// true`, `go perft`): all 960 start positions at depth 4, and positions from seeded random
// playouts from Chess960 starts at depths 3 and 4, with `perft --check` on a share of them. The
// castling fields come in both conventions: Shredder-FEN (HAha) for the start positions, X-FEN
// (KQkq) for every other one, and whatever Stockfish writes for the playout positions.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chess960Fen } from '../match/match.mjs';
import { Stockfish, divideDiff, osprelPerft, seededRandom } from './perft_lib.mjs';

// Two workers, each with its own Stockfish: the default test run may have two cores only.
const WORKERS = 2;

// Compares one position at one depth; a failure comes back as a readable text.
async function compare(sf, fen, depth, check = false) {
  const theirs = await sf.perft(fen, depth);
  const ours = await osprelPerft(fen, depth, { divide: true, check, chess960: true });
  if (ours.nodes === theirs.nodes) return null;
  return (
    `${fen} perft ${depth}${check ? ' --check' : ''}: osprel ${ours.nodes}, stockfish ${theirs.nodes}\n  ` +
    divideDiff(ours.divide, theirs.divide).join('\n  ')
  );
}

// Runs job(sf, item) over the items on WORKERS workers; collects the failures.
async function runAll(items, job) {
  const failures = [];
  let next = 0;
  const worker = async () => {
    const sf = new Stockfish({ chess960: true });
    try {
      while (next < items.length && failures.length < 5) {
        const failure = await job(sf, items[next++]);
        if (failure) failures.push(failure);
      }
    } finally {
      await sf.quit();
    }
  };
  await Promise.all(Array.from({ length: WORKERS }, worker));
  return failures;
}

test('all 960 start positions at depth 4 agree with Stockfish', { timeout: 110_000 }, async () => {
  const starts = Array.from({ length: 960 }, (_, n) => n);
  const failures = await runAll(starts, async (sf, n) => {
    const fen = chess960Fen(n, n % 2 === 1);
    // Every eighth also under --check, at depth 3 (the rules at every node cost far more).
    if (n % 8 === 0) {
      const failure = await compare(sf, fen, 3, true);
      if (failure) return failure;
    }
    return compare(sf, fen, 4);
  });
  assert.deepEqual(failures, []);
});

test('random playout positions from Chess960 starts agree with Stockfish at depths 3 and 4', { timeout: 110_000 }, async () => {
  const random = seededRandom(960);
  const sf = new Stockfish({ chess960: true });
  const positions = [];
  try {
    // 40 playouts from random starts, 4 positions from each, taken along the game.
    while (positions.length < 160) {
      const start = chess960Fen(Math.floor(random() * 960), random() < 0.5);
      const moves = [];
      let taken = 0;
      while (moves.length < 120 && taken < 4) {
        const legal = await sf.legalMoves(start, moves);
        if (legal.length === 0) break;
        moves.push(legal[Math.floor(random() * legal.length)]);
        if (random() < 0.12) {
          positions.push(await sf.fen(start, moves));
          taken++;
        }
      }
    }
  } finally {
    await sf.quit();
  }
  // Castling rights still held in many of them, or the test would not test castling.
  const castling = positions.filter((fen) => fen.split(' ')[2] !== '-').length;
  assert.ok(castling >= 60, `only ${castling} positions with castling rights`);
  const failures = await runAll(positions, async (worker, fen) => {
    const failure = await compare(worker, fen, 3, positions.indexOf(fen) % 4 === 0);
    return failure || compare(worker, fen, 4);
  });
  assert.deepEqual(failures, []);
});
