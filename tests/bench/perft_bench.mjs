// Perft speed beside Stockfish's `go perft` on the same positions in the same run, both counting
// the last ply in bulk. Each position runs PERFT_BENCH_RUNS times (3 by default), alternating the
// two programs, and the fastest run of each counts, which keeps a busy machine from skewing one
// side. Prints figures only. Usage: node tests/bench/perft_bench.mjs [osprel-tool]
import { Stockfish, osprelPerft, readEpd } from '../oracle/perft_lib.mjs';

if (process.argv[2]) process.env.OSPREL_TOOL = process.argv[2];
const BUDGET = Number(process.env.PERFT_BENCH_NODES || 200_000_000);
const RUNS = Math.max(1, Number(process.env.PERFT_BENCH_RUNS || 3));

const sf = new Stockfish();
const rows = [];
let ours = { nodes: 0, ms: 0 };
let theirs = { nodes: 0, ms: 0 };
try {
  for (const { fen, counts } of readEpd()) {
    let depth = 1;
    while (depth < counts.length && counts[depth] <= BUDGET) depth++;
    let o = null;
    let s = null;
    for (let run = 0; run < RUNS; run++) {
      const a = await osprelPerft(fen, depth, { bulk: true, timeoutMs: 600_000 });
      const b = await sf.perft(fen, depth, [], 600_000);
      if (o === null || a.ms < o.ms) o = a;
      if (s === null || b.ms < s.ms) s = b;
    }
    if (o.nodes !== s.nodes) console.log(`warning: node counts differ on ${fen}: ${o.nodes} vs ${s.nodes}`);
    ours.nodes += o.nodes;
    ours.ms += o.ms;
    theirs.nodes += s.nodes;
    theirs.ms += s.ms;
    rows.push([fen, depth, o.nodes, o.ms, s.ms]);
  }
} finally {
  await sf.quit();
}

const mnps = (nodes, ms) => (ms > 0 ? nodes / ms / 1000 : 0);
console.log('perft, last ply counted in bulk; Mnps = million leaves per second');
console.log('depth       nodes   osprel ms  Mnps   stockfish ms  Mnps   ratio  position');
for (const [fen, depth, nodes, oms, sms] of rows) {
  const a = mnps(nodes, oms);
  const b = mnps(nodes, sms);
  console.log(
    `${String(depth).padStart(5)} ${String(nodes).padStart(11)} ${String(oms).padStart(11)} ${a.toFixed(1).padStart(5)}` +
      ` ${sms.toFixed(0).padStart(14)} ${b.toFixed(1).padStart(5)} ${(b > 0 ? a / b : 0).toFixed(2).padStart(7)}  ${fen}`,
  );
}
const a = mnps(ours.nodes, ours.ms);
const b = mnps(theirs.nodes, theirs.ms);
console.log(`total: osprel ${a.toFixed(1)} Mnps, stockfish ${b.toFixed(1)} Mnps, ratio ${(a / b).toFixed(2)}`);
