// Perft of positions reached by seeded random playouts from the start position and the perft.epd
// positions, each compared with Stockfish's `go perft` in the same run. The playouts themselves
// follow Stockfish's legal moves, so the positions do not depend on the generator under test.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { START_FEN, Stockfish, divideDiff, osprelPerft, readEpd, seededRandom } from './perft_lib.mjs';

const PER_SOURCE = 26; // 8 sources: 208 positions
const MAX_GAME = 160;

async function collectPositions(sf, random) {
  const sources = [START_FEN, ...readEpd().map((p) => p.fen)];
  const positions = [];
  for (const source of sources) {
    let found = 0;
    while (found < PER_SOURCE) {
      const moves = [];
      while (moves.length < MAX_GAME && found < PER_SOURCE) {
        const legal = await sf.legalMoves(source, moves);
        if (legal.length === 0) break;
        moves.push(legal[Math.floor(random() * legal.length)]);
        if (random() < 0.15) {
          positions.push(await sf.fen(source, moves));
          found++;
        }
      }
    }
  }
  return positions;
}

test('random playout positions agree with Stockfish', { timeout: 110_000 }, async () => {
  const sf = new Stockfish();
  try {
    const positions = await collectPositions(sf, seededRandom(20240611));
    assert.ok(positions.length >= 200);
    const failures = [];
    for (const fen of positions) {
      // Depth 3 move by move, depth 4 counting the last ply in bulk.
      for (const [depth, bulk] of [[3, false], [4, true]]) {
        const theirs = await sf.perft(fen, depth);
        const ours = await osprelPerft(fen, depth, { divide: true, bulk });
        if (ours.nodes !== theirs.nodes) {
          failures.push(
            `${fen} perft ${depth}${bulk ? ' --bulk' : ''}: osprel ${ours.nodes}, stockfish ${theirs.nodes}\n  ` +
              divideDiff(ours.divide, theirs.divide).join('\n  '),
          );
        }
      }
      if (failures.length >= 5) break;
    }
    assert.deepEqual(failures, []);
  } finally {
    await sf.quit();
  }
});
