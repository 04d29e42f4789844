// The reference positions of perft.epd, whose counts were taken with Stockfish: every depth up to
// a node budget that keeps the default run short, in plain and in bulk counting. With
// OSPREL_PERFT_FULL=1 (make perft-full) every depth in the file runs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readEpd, osprelPerft } from './perft_lib.mjs';

const FULL = process.env.OSPREL_PERFT_FULL === '1';
const BUDGET = 20_000_000;

for (const { fen, counts } of readEpd()) {
  test(fen, async () => {
    for (let depth = 1; depth <= counts.length; depth++) {
      const expected = counts[depth - 1];
      if (!FULL && expected > BUDGET) break;
      const timeoutMs = FULL ? 1_800_000 : 60_000;
      const plain = await osprelPerft(fen, depth, { timeoutMs });
      assert.equal(plain.nodes, expected, `perft ${depth}`);
      const bulk = await osprelPerft(fen, depth, { bulk: true, timeoutMs });
      assert.equal(bulk.nodes, expected, `perft ${depth} --bulk`);
    }
  });
}
