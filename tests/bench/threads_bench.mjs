// Several search threads on the bench positions, side by side in one run: nodes per second at
// 1, 2, 4 and 8 threads against the one-thread figure, and the time each thread count needs to
// complete a fixed depth (median over the positions). Each configuration runs three times and
// its median is shown. Prints figures only.
//   usage: node threads_bench.mjs OSPREL_TOOL [DEPTH] [THREADS,...]
import { execFileSync } from 'node:child_process';
import { cpus } from 'node:os';

const tool = process.argv[2];
const depth = process.argv[3] || '11';
const counts = (process.argv[4] || '1,2,4,8').split(',').map(Number);
const RUNS = 3;

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

function bench(threads) {
  const out = execFileSync(tool, ['bench', depth, String(threads)], { encoding: 'utf8' });
  const times = [...out.matchAll(/^position +\d+ nodes +\d+ time +(\d+)/gm)].map((m) => Number(m[1]));
  const total = /^bench nodes (\d+) time (\d+) nps (\d+)/m.exec(out);
  return { nps: Number(total[3]), medianMs: median(times), times };
}

console.log(`bench positions at depth ${depth}, ${RUNS} runs per thread count, ${cpus().length} cores`);
console.log('threads      nps   x 1-thread  target(0.85N)  median ms to depth  speed-up');
let base = null;
for (const n of counts) {
  const runs = [];
  for (let r = 0; r < RUNS; r++) runs.push(bench(n));
  const nps = median(runs.map((x) => x.nps));
  const ms = median(runs.map((x) => x.medianMs));
  if (base === null) base = { nps, ms };
  const ratio = nps / base.nps;
  console.log(`${String(n).padStart(7)} ${String(nps).padStart(9)} ${ratio.toFixed(2).padStart(10)} ` +
    `${(0.85 * n).toFixed(2).padStart(13)} ${ms.toFixed(0).padStart(18)} ${(base.ms / ms).toFixed(2).padStart(9)}`);
}
