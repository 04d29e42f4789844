// Perft speed beside Stockfish's `go perft` on the same positions in the same run, both counting
// the last ply in bulk. Each position runs PERFT_BENCH_RUNS times (3 by default), taking turns
// between the programs so that a busy spell of the machine falls on all of them, and the median
// run of each counts. Several builds of osprel-tool can be compared at once, each given as
// NAME=PATH. Prints figures only.
//   usage: node tests/bench/perft_bench.mjs [osprel-tool | NAME=PATH ...]
import { Stockfish, TOOL, osprelPerft, readEpd } from '../oracle/perft_lib.mjs';

const tools = process.argv.slice(2).map((arg) => {
  const eq = arg.indexOf('=');
  return eq > 0 ? { name: arg.slice(0, eq), path: arg.slice(eq + 1) } : { name: 'osprel', path: arg };
});
if (tools.length === 0) tools.push({ name: 'osprel', path: TOOL });
const BUDGET = Number(process.env.PERFT_BENCH_NODES || 200_000_000);
const RUNS = Math.max(1, Number(process.env.PERFT_BENCH_RUNS || 3));

const median = (values) => {
  const sorted = [...values].sort((x, y) => x - y);
  return sorted[(sorted.length - 1) >> 1];
};

const sf = new Stockfish();
const rows = [];
const totalMs = tools.map(() => 0);
let sfTotalMs = 0;
let totalNodes = 0;
try {
  for (const { fen, counts } of readEpd()) {
    let depth = 1;
    while (depth < counts.length && counts[depth] <= BUDGET) depth++;
    const times = tools.map(() => []);
    const sfTimes = [];
    let nodes = 0;
    for (let run = 0; run < RUNS; run++) {
      for (let t = 0; t < tools.length; t++) {
        const r = await osprelPerft(fen, depth, { bulk: true, timeoutMs: 600_000, tool: tools[t].path });
        if (r.nodes !== counts[depth - 1]) {
          console.log(`warning: ${tools[t].name} counts ${r.nodes} on ${fen} at depth ${depth}, expected ${counts[depth - 1]}`);
        }
        nodes = r.nodes;
        times[t].push(r.ms);
      }
      const s = await sf.perft(fen, depth, [], 600_000);
      if (s.nodes !== nodes) console.log(`warning: node counts differ on ${fen}: ${nodes} vs stockfish ${s.nodes}`);
      sfTimes.push(s.ms);
    }
    const ms = times.map(median);
    const sfMs = median(sfTimes);
    ms.forEach((m, t) => (totalMs[t] += m));
    sfTotalMs += sfMs;
    totalNodes += nodes;
    rows.push({ fen, depth, nodes, ms, sfMs });
  }
} finally {
  await sf.quit();
}

const mnps = (nodes, ms) => (ms > 0 ? nodes / ms / 1000 : 0);
const cell = (text, width) => String(text).padStart(width);
console.log(`perft, last ply counted in bulk, median of ${RUNS} runs; Mnps = million leaves per second`);
console.log(
  `${cell('depth', 5)} ${cell('nodes', 11)}` +
    tools.map((t) => ` ${cell(`${t.name} ms`, 12)} ${cell('Mnps', 6)}`).join('') +
    ` ${cell('stockfish ms', 12)} ${cell('Mnps', 6)}  position`,
);
for (const { fen, depth, nodes, ms, sfMs } of rows) {
  console.log(
    `${cell(depth, 5)} ${cell(nodes, 11)}` +
      ms.map((m) => ` ${cell(m, 12)} ${cell(mnps(nodes, m).toFixed(1), 6)}`).join('') +
      ` ${cell(sfMs.toFixed(0), 12)} ${cell(mnps(nodes, sfMs).toFixed(1), 6)}  ${fen}`,
  );
}
const sfRate = mnps(totalNodes, sfTotalMs);
for (let t = 0; t < tools.length; t++) {
  const rate = mnps(totalNodes, totalMs[t]);
  console.log(`total: ${tools[t].name} ${rate.toFixed(1)} Mnps, stockfish ${sfRate.toFixed(1)} Mnps, ratio ${(rate / sfRate).toFixed(2)}`);
}
