// osprel-tool perft --check at depth 4 on every position of perft.epd: at every node the
// generators, evasions, legality tests, quiet checks and the check test must agree with each
// other and with brute force, and after every move the incremental board with the board rebuilt
// from scratch. The positions run side by side.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readEpd, osprelPerft } from './perft_lib.mjs';

test('perft --check to depth 4 on every reference position', async () => {
  const positions = readEpd();
  await Promise.all(
    positions.map(async ({ fen, counts }) => {
      const result = await osprelPerft(fen, 4, { check: true, timeoutMs: 110_000 });
      assert.equal(result.nodes, counts[3], fen);
    }),
  );
});
