// Time from go to bestmove in the positions of tests/uci/hard_limit_positions.mjs, at
// `go movetime 50` (hard limit 50 ms) and at `go wtime 40 btime 40` (hard limit 0: the
// search should end at its first poll). Each search runs in a fresh engine with the book off.
// Prints figures only. A search that has not answered after HARD_LIMIT_CAP_MS (60 s by
// default) is killed and shown as ">cap".
// Usage: node tests/bench/hard_limit_times.mjs [osprel]
if (process.argv[2]) process.env.OSPREL_BIN = process.argv[2];
const { Engine } = await import('../uci/engine.mjs');
const { POSITIONS } = await import('../uci/hard_limit_positions.mjs');

const CAP_MS = Number(process.env.HARD_LIMIT_CAP_MS || 60000);
const CLOCKS = [
  ['go movetime 50', 50],
  ['go wtime 40 btime 40', 0],
];

// { ms, nodes } of one search, or { ms: null } when it ran past the cap.
async function timeSearch(fen, go) {
  const e = await Engine.start();
  try {
    e.send('setoption name OwnBook value false');
    e.send(`position fen ${fen}`);
    await e.sync();
    const t0 = performance.now();
    e.send(go);
    let lines;
    try {
      lines = await e.readUntil(/^bestmove /, CAP_MS);
    } catch {
      return { ms: null, nodes: null };
    }
    const ms = performance.now() - t0;
    const final = lines.findLast((l) => /^info time \d+ nodes \d+ /.test(l));
    return { ms, nodes: final ? Number(/ nodes (\d+)/.exec(final)[1]) : null };
  } finally {
    e.kill();
  }
}

const cell = (r) => (r.ms === null ? `>${CAP_MS}`.padStart(9) : r.ms.toFixed(0).padStart(9)) +
  (r.nodes === null ? '' : String(r.nodes)).padStart(11);
console.log('milliseconds from go to bestmove (and the nodes searched); hard limits 50 ms and 0 ms');
console.log(`${'movetime 50'.padStart(20)}${'wtime 40'.padStart(20)}  position`);
console.log(`${'ms'.padStart(9)}${'nodes'.padStart(11)}${'ms'.padStart(9)}${'nodes'.padStart(11)}`);
const worst = CLOCKS.map(() => 0);
for (const { name, fen } of POSITIONS) {
  const row = [];
  for (const [i, [go, hardMs]] of CLOCKS.entries()) {
    const r = await timeSearch(fen, go);
    worst[i] = Math.max(worst[i], (r.ms ?? Infinity) - hardMs);
    row.push(cell(r));
  }
  console.log(`${row.join('')}  ${name}`);
}
const overrun = (ms) => (Number.isFinite(ms) ? `${ms.toFixed(0)} ms` : `over ${CAP_MS} ms`);
console.log(`largest overrun of the hard limit: movetime 50 ${overrun(worst[0])}, ` +
  `wtime 40 ${overrun(worst[1])}`);
