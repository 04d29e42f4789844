// The soak: thousands of fast games against real engines and against itself, with one and four
// search threads, pondering and several lines in part of them, every line the engine writes
// checked. It reports the games per opponent and time control, the faults by kind (crash, illegal
// move, time forfeit, hang, malformed output) and the worst excess over the hard time limit per
// time control, and keeps every faulty game's PGN and both engines' input and output.
//   node tests/match/soak.mjs [--engine PATH] [--scale X] [--budget CORES] [--out DIR] [--seed N]
//                             [--only REGEX]
// --scale multiplies every block's game count (1: 10,000 games); --budget is the number of cores
// the games may keep busy at once (a game weighs its engine's threads, one more when it ponders),
// until a file DIR/budget says otherwise; --only keeps the blocks whose label matches (a fault's
// kind of game played again, say "1\+0.01 +stockfish@2000 +Threads=4$").
import { appendFileSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { cpus } from 'node:os';
import { monitorEventLoopDelay } from 'node:perf_hooks';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseTc, runMatch, seededRandom, timeReport } from './match.mjs';
import { opponentFrom } from './run.mjs';

const here = dirname(fileURLToPath(import.meta.url));

// The blocks at scale 1: time control, opponent, the engine's options, games.
const T4 = { Threads: 4 };
const PONDER = { Ponder: 'true' };
const MPV = { MultiPV: 3 };
export const PLAN = [
  ['1+0.01', 'stockfish@1500', {}, 1400],
  ['1+0.01', 'stockfish@2000', {}, 1200],
  ['1+0.01', 'stockfish@2500', {}, 800],
  ['1+0.01', 'ethereal', {}, 800],
  ['1+0.01', 'self', {}, 1300],
  ['1+0.01', 'stockfish@2000', T4, 500],
  ['1+0.01', 'stockfish@2000', PONDER, 500],
  ['1+0.01', 'self', MPV, 500],
  ['3+0.03', 'stockfish@1500', {}, 400],
  ['3+0.03', 'stockfish@2000', {}, 400],
  ['3+0.03', 'stockfish@2500', {}, 300],
  ['3+0.03', 'ethereal', {}, 300],
  ['3+0.03', 'self', {}, 300],
  ['3+0.03', 'stockfish@2000', T4, 200],
  ['3+0.03', 'stockfish@2000', PONDER, 200],
  ['3+0.03', 'ethereal', MPV, 100],
  ['3+0.03', 'stockfish@2000', { ...T4, ...PONDER }, 100],
  ['3+0.03', 'stockfish@2000', { chess960: true }, 200],
  ['10+0.1', 'stockfish@2000', {}, 120],
  ['10+0.1', 'stockfish@2500', {}, 80],
  ['10+0.1', 'ethereal', {}, 80],
  ['10+0.1', 'self', {}, 80],
  ['10+0.1', 'stockfish@2500', { ...T4, ...PONDER }, 60],
  ['10+0.1', 'stockfish@2000', MPV, 80],
];

function parseArgs(argv) {
  const args = {
    engine: resolve(here, '../../build/osprel'),
    scale: 1,
    budget: Math.max(1, cpus().length - 2),
    out: resolve(here, '../../build/soak'),
    seed: 1,
    only: null,
  };
  for (let i = 0; i < argv.length; i++) {
    const v = () => argv[++i];
    const a = argv[i];
    if (a === '--engine') args.engine = resolve(v());
    else if (a === '--scale') args.scale = parseFloat(v());
    else if (a === '--budget') args.budget = parseInt(v(), 10);
    else if (a === '--out') args.out = resolve(v());
    else if (a === '--seed') args.seed = parseInt(v(), 10);
    else if (a === '--only') args.only = new RegExp(v());
    else throw new Error(`unknown argument ${a}`);
  }
  return args;
}

const FAULT_KINDS = ['crash', 'illegal', 'forfeit', 'hang', 'malformed'];

function blockLabel({ tc, choice, options }) {
  const words = Object.entries(options).map(([k, v]) => (k === 'chess960' ? 'Chess960' : `${k}=${v}`));
  return `${tc.padEnd(7)} ${choice.padEnd(15)} ${words.join(' ')}`;
}

// The games of every block, interleaved so that each block advances at its share of the whole:
// a soak cut short still covers every kind of game.
export function schedule(plan, scale) {
  const jobs = [];
  plan.forEach(([tc, choice, options, games], b) => {
    const n = Math.max(2, Math.round((games * scale) / 2) * 2);
    for (let i = 0; i < n; i++) jobs.push({ block: b, index: i, at: (i + 0.5) / n });
  });
  return jobs.sort((x, y) => x.at - y.at || x.block - y.block);
}

// How late the runner itself answers (its event loop), so that a move's excess over its limit can
// be told apart from the runner's own stalls.
const loopDelay = monitorEventLoopDelay({ resolution: 5 });
loopDelay.enable();

function report(blocks, byTc, done, started) {
  const lines = [];
  const minutes = (Date.now() - started) / 60000;
  lines.push(`${done} games in ${minutes.toFixed(1)} minutes`);
  lines.push('block                                            games    W    D    L  score  ' + FAULT_KINDS.map((k) => k.padStart(9)).join(''));
  const total = Object.fromEntries(FAULT_KINDS.map((k) => [k, 0]));
  for (const b of blocks) {
    if (!b.games) continue;
    const score = ((b.w + b.d / 2) / b.games) * 100;
    lines.push(`${b.label.padEnd(48)} ${String(b.games).padStart(5)} ${String(b.w).padStart(4)} ${String(b.d).padStart(4)} ${String(b.l).padStart(4)} ` +
      `${score.toFixed(1).padStart(5)}%  ${FAULT_KINDS.map((k) => String(b.faults[k]).padStart(9)).join('')}`);
    for (const k of FAULT_KINDS) total[k] += b.faults[k];
  }
  lines.push(`faults: ${FAULT_KINDS.map((k) => `${k} ${total[k]}`).join(', ')}`);
  lines.push('time control  moves  over hard  worst excess over the hard limit');
  for (const [tc, t] of Object.entries(byTc)) {
    const w = t.worst;
    const own = w?.reported != null ? `, ${w.reported} ms by the engine's own clock${w.ponderhit ? ' from go ponder' : ''}` : '';
    const where = w ? ` (${w.game}, ply ${w.ply + 1}: ${w.elapsed.toFixed(0)} ms used${own}, hard ${(w.hard * 1000).toFixed(0)} ms, ${w.remaining} ms on the clock)` : '';
    lines.push(`${tc.padEnd(12)} ${String(t.moves).padStart(6)} ${String(t.overHard).padStart(10)}  ${Number.isFinite(t.worstOver) ? `${t.worstOver.toFixed(0)} ms` : 'n/a'}${where}`);
  }
  const ms = (ns) => (ns / 1e6).toFixed(0);
  lines.push(`the runner's event loop: a 5 ms tick comes after ${ms(loopDelay.percentile(50))} ms (median), ${ms(loopDelay.percentile(99))} ms (99th percentile), ${ms(loopDelay.max)} ms (worst)`);
  return { text: lines.join('\n'), faults: Object.values(total).reduce((a, b) => a + b, 0) };
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  mkdirSync(args.out, { recursive: true });
  const faultDir = join(args.out, 'faults');
  const pgnPath = join(args.out, 'games.pgn');
  writeFileSync(pgnPath, '');
  const random = seededRandom(args.seed);
  const blocks = PLAN.map(([tc, choice, options]) => {
    const { chess960 = false, ...engineOptions } = options;
    const opponent = opponentFrom(choice, args.engine);
    if (!opponent.path) throw new Error(`${choice} is not installed`);
    const threads = Number(engineOptions.Threads ?? 1);
    const weight = threads + (engineOptions.Ponder === 'true' ? 1 : 0);
    return {
      tc: parseTc(tc), choice, chess960, opponent, weight,
      test: { name: 'Osprel', path: args.engine, options: engineOptions, checked: true },
      label: blockLabel({ tc, choice, options }),
      games: 0, w: 0, d: 0, l: 0, faults: Object.fromEntries(FAULT_KINDS.map((k) => [k, 0])),
    };
  });
  const chosen = PLAN.map((row, b) => (!args.only || args.only.test(blocks[b].label) ? row : [...row.slice(0, 3), 0]));
  const jobs = schedule(chosen, args.scale).filter((job) => chosen[job.block][3] > 0);
  const byTc = {};
  const started = Date.now();
  console.log(`soak: ${jobs.length} games, ${args.budget} cores busy at most, engine ${args.engine}, output in ${args.out}`);

  let done = 0;
  let used = 0;
  const waiting = [];
  const release = () => waiting.splice(0).forEach((w) => w());
  const play = async (job) => {
    const b = blocks[job.block];
    const s = await runMatch({
      test: b.test, opponent: b.opponent, games: 1, tc: b.tc, first: job.index, chess960: b.chess960,
      random, faultDir, log: (l) => { if (l.includes('FAULT')) console.log(`${b.label.trim()}: ${l}`); },
    });
    const g = s.results[0];
    appendFileSync(pgnPath, s.pgn[0].replace('\n\n', `\n[Soak "${b.label.trim().replace(/\s+/g, ' ')}"]\n\n`) + '\n');
    b.games++;
    if (g.testScore === 1) b.w++;
    else if (g.testScore === 0.5) b.d++;
    else b.l++;
    if (g.fault) b.faults[g.fault]++;
    const t = (byTc[b.tc.text] ??= { moves: 0, overHard: 0, worstOver: -Infinity, worst: null });
    const tr = timeReport([g]);
    for (const p of Object.values(tr.phases)) {
      t.moves += p.moves;
      t.overHard += p.overHard;
    }
    if (tr.worstOverHard > t.worstOver) {
      t.worstOver = tr.worstOverHard;
      t.worst = { ...tr.worst, game: `${g.whiteName} - ${g.blackName} [${b.label.trim()}] game ${job.index + 1}` };
    }
    done++;
    if (done % 100 === 0 || done === jobs.length) {
      const r = report(blocks, byTc, done, started);
      writeFileSync(join(args.out, 'report.txt'), r.text + '\n');
      console.log(r.text + '\n');
    }
  };
  // A file named budget in the output directory, while it holds a number, sets the cores anew:
  // a long soak can be given the cores that other work leaves free.
  const budget = () => {
    try {
      const n = parseInt(readFileSync(join(args.out, 'budget'), 'utf8'), 10);
      return n > 0 ? n : args.budget;
    } catch {
      return args.budget;
    }
  };
  const running = new Set();
  for (const job of jobs) {
    const w = Math.min(blocks[job.block].weight, budget());
    while (used + w > budget()) await new Promise((r) => waiting.push(r));
    used += w;
    const p = play(job).catch((err) => console.log(`soak error: ${err.stack}`)).finally(() => {
      used -= w;
      running.delete(p);
      release();
    });
    running.add(p);
  }
  await Promise.all(running);
  const r = report(blocks, byTc, done, started);
  writeFileSync(join(args.out, 'report.txt'), r.text + '\n');
  console.log(`\n== soak finished\n${r.text}`);
  process.exitCode = r.faults ? 1 : 0;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  main().catch((err) => {
    console.error(err.stack);
    process.exitCode = 2;
  });
}
