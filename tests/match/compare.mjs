// Two builds of the engine in one gauntlet: each block (a time control and an opponent) is played
// by both builds at the same time, from the same openings, so that the machine's load falls on
// both alike. Per build and block it prints the score with its Elo difference and 95% margin, the
// faults, the lowest clock the engine reached, and the time it used per move beside the
// opponent's in the same games.
//   node tests/match/compare.mjs --before PATH --after PATH [--opponents LIST] [--tcs LIST]
//                                [--games N] [--concurrency N] [--pgn DIR] [--max-load L]
// LIST as for run.mjs (comma-separated); --tcs is a comma-separated list of BASE+INC; the
// concurrency is shared by both builds (half each). With --max-load no game starts while the
// machine's load average (over a minute) is above L, so that a machine shared with other work
// loses no game to it. The exit status is 1 when the build "after" lost any game by an illegal
// move, a crash, a time forfeit or a hang, or wrote a malformed line.
import { mkdirSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseTc, runMatch } from './match.mjs';
import { opponentFrom } from './run.mjs';

function parseArgs(argv) {
  const args = {
    before: null, after: null, opponents: 'stockfish@1500,stockfish@2000', tcs: '1+0,1+0.01,3+0.03',
    games: 400, concurrency: 4, pgn: null, maxLoad: null,
  };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    const v = () => argv[++i];
    if (a === '--before') args.before = resolve(v());
    else if (a === '--after') args.after = resolve(v());
    else if (a === '--opponents') args.opponents = v();
    else if (a === '--tcs') args.tcs = v();
    else if (a === '--games') args.games = parseInt(v(), 10);
    else if (a === '--concurrency') args.concurrency = parseInt(v(), 10);
    else if (a === '--pgn') args.pgn = resolve(v());
    else if (a === '--max-load') args.maxLoad = parseFloat(v());
    else throw new Error(`unknown argument ${a}`);
  }
  if (!args.before || !args.after) throw new Error('--before and --after name the two builds');
  return args;
}

// The clock and time figures of the engine under test and of its opponent over a block.
export function clockFigures(results) {
  const side = () => ({ moves: 0, used: 0, lowest: Infinity, depth: 0, depths: 0 });
  const test = side();
  const opp = side();
  for (const g of results) {
    const testSide = g.testIsWhite ? 0 : 1;
    for (const r of g.records ?? []) {
      const s = r.side === testSide ? test : opp;
      s.moves++;
      s.used += r.elapsed;
      // What was left after the move, before the increment came back.
      s.lowest = Math.min(s.lowest, r.remaining - r.elapsed);
    }
    // Depths from the scores written for each move (null for the opening moves).
    g.scores.forEach((score, ply) => {
      if (!score || score.depth == null) return;
      const white = ply % 2 === 0;
      const s = white === g.testIsWhite ? test : opp;
      s.depth += score.depth;
      s.depths++;
    });
  }
  const out = (s) => ({
    perMove: s.moves ? s.used / s.moves : 0, lowest: Number.isFinite(s.lowest) ? s.lowest : 0,
    depth: s.depths ? s.depth / s.depths : 0,
  });
  return { test: out(test), opponent: out(opp) };
}

function row(label, s) {
  const f = s.faults;
  const c = clockFigures(s.results);
  return `${label.padEnd(34)} ${String(s.games).padStart(5)} ${(s.score * 100).toFixed(1).padStart(6)}% ` +
    `${String(s.wins).padStart(4)}${String(s.draws).padStart(4)}${String(s.losses).padStart(4)} ` +
    `${s.elo.toFixed(0).padStart(6)} ${Number.isFinite(s.margin) ? s.margin.toFixed(0).padStart(4) : ' inf'}  ` +
    `${String(f.forfeit).padStart(3)} ${String(f.illegal + f.crash + f.hang + f.malformed).padStart(3)}  ` +
    `${c.test.lowest.toFixed(0).padStart(7)} ${c.opponent.lowest.toFixed(0).padStart(7)}  ` +
    `${c.test.perMove.toFixed(1).padStart(7)} ${c.opponent.perMove.toFixed(1).padStart(7)}  ` +
    `${c.test.depth.toFixed(1).padStart(5)} ${c.opponent.depth.toFixed(1).padStart(5)}`;
}

const HEADER = 'block                              games  score    W   D   L    elo  +/-  ' +
  'ff oth  low ms  opp low  ms/move opp ms/m  depth opp d';

async function main() {
  const args = parseArgs(process.argv.slice(2));
  const gate = args.maxLoad === null ? null : async () => {
    while (loadavg()[0] > args.maxLoad) await new Promise((r) => setTimeout(r, 2000));
  };
  const builds = [['before', args.before], ['after', args.after]];
  const lines = [];
  let faults = 0;
  for (const tcText of args.tcs.split(',')) {
    const tc = parseTc(tcText);
    for (const choice of args.opponents.split(',')) {
      const opponent = opponentFrom(choice, args.after);
      if (!opponent.path) throw new Error(`${choice} is not installed`);
      console.log(`== ${tc.text} vs ${opponent.name}: ${args.games} games per build, ${args.concurrency} at a time`);
      const runs = builds.map(([name, path]) => {
        let pgnPath = null;
        if (args.pgn) {
          mkdirSync(args.pgn, { recursive: true });
          pgnPath = join(args.pgn, `${name}-${tc.text}-${choice.replace('@', '')}.pgn`);
        }
        const test = { name: `Osprel ${name}`, path, options: {}, checked: true };
        return runMatch({
          test, opponent, games: args.games, tc, concurrency: Math.max(1, Math.floor(args.concurrency / 2)),
          pgnPath, log: (l) => console.log(`${name}: ${l}`), gate,
        });
      });
      const results = await Promise.all(runs);
      builds.forEach(([name], i) => {
        const line = row(`${name} ${tc.text} ${opponent.name}`, results[i]);
        lines.push(line);
        console.log(HEADER + '\n' + line);
        const f = results[i].faults;
        if (name === 'after') faults += f.illegal + f.crash + f.forfeit + f.hang + f.malformed;
      });
    }
  }
  console.log('\nff: time forfeits; oth: other faults; low: the lowest clock after a move (ms);');
  console.log('ms/move and depth: the averages of the engine and of its opponent in the same games.');
  console.log(HEADER + '\n' + lines.join('\n'));
  process.exitCode = faults ? 1 : 0;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  main().catch((err) => {
    console.error(err.message);
    process.exitCode = 2;
  });
}
