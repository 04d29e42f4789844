// Command-line match runner: a gauntlet of the engine under test against real engines.
//   node tests/match/run.mjs [--engine PATH] [--opponents LIST] [--games N] [--tc BASE+INC]
//                            [--concurrency N] [--pgn FILE] [--test-option NAME=VALUE ...]
//                            [--chess960] [--seed N] [--reply-delay MS]
// LIST is comma-separated: "stockfish" (full strength), "stockfish@1500" (UCI_LimitStrength with
// that UCI_Elo), "ethereal", "self" (the engine under test with its default options, so that
// --test-option Threads=4 against "self" measures what four threads gain). The exit status is 1
// when the engine under test lost any game by an illegal move, a crash, a time forfeit or a hang,
// or wrote a malformed line.
// With --chess960 the games start from random Chess960 positions (seeded by --seed), each played
// with both colours and refereed by chessops. --reply-delay holds every bestmove of both engines
// back by MS milliseconds and charges them to the mover's clock (a network's lag).
import { existsSync, mkdirSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { formatTable, formatTimeReport, parseTc, runMatch, seededRandom, timeReport } from './match.mjs';

const here = dirname(fileURLToPath(import.meta.url));

function findProgram(names) {
  for (const n of names) {
    for (const dir of ['/usr/games', '/usr/bin', '/usr/local/bin', '/usr/local/games']) {
      const p = `${dir}/${n}`;
      if (existsSync(p)) return p;
    }
  }
  return null;
}

export function opponentFrom(choice, enginePath) {
  const [kind, elo] = choice.split('@');
  if (kind === 'self') return { name: 'Osprel (defaults)', path: enginePath, options: {}, checked: true };
  if (kind === 'stockfish') {
    const path = findProgram(['stockfish']);
    const options = { Hash: 16, Threads: 1 };
    if (elo) Object.assign(options, { UCI_LimitStrength: 'true', UCI_Elo: elo });
    return { name: elo ? `Stockfish@${elo}` : 'Stockfish', path, options };
  }
  if (kind === 'ethereal') {
    return { name: 'Ethereal', path: findProgram(['ethereal-chess', 'ethereal']), options: { Hash: 16, Threads: 1 } };
  }
  throw new Error(`unknown opponent ${choice}`);
}

function parseArgs(argv) {
  const args = {
    engine: resolve(here, '../../build/osprel'),
    opponents: 'stockfish@1350',
    games: 8,
    tc: '5+0.05',
    concurrency: 2,
    pgn: null,
    testOptions: {},
    chess960: false,
    seed: 960,
    delayMs: 0,
  };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    const v = () => argv[++i];
    if (a === '--engine') args.engine = resolve(v());
    else if (a === '--opponents') args.opponents = v();
    else if (a === '--games') args.games = parseInt(v(), 10);
    else if (a === '--tc') args.tc = v();
    else if (a === '--concurrency') args.concurrency = parseInt(v(), 10);
    else if (a === '--pgn') args.pgn = resolve(v());
    else if (a === '--chess960') args.chess960 = true;
    else if (a === '--seed') args.seed = parseInt(v(), 10);
    else if (a === '--reply-delay') args.delayMs = parseInt(v(), 10);
    else if (a === '--test-option') {
      const text = v();
      const eq = text.indexOf('=');
      args.testOptions[text.slice(0, eq)] = text.slice(eq + 1);
    } else throw new Error(`unknown argument ${a}`);
  }
  return args;
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  const tc = parseTc(args.tc);
  const test = { name: 'Osprel', path: args.engine, options: args.testOptions, checked: true };
  const rows = [];
  const all = [];
  for (const choice of args.opponents.split(',')) {
    const opponent = opponentFrom(choice, args.engine);
    if (!opponent.path) throw new Error(`${choice} is not installed`);
    let pgnPath = null;
    if (args.pgn) {
      mkdirSync(dirname(args.pgn), { recursive: true });
      pgnPath = args.pgn.replace(/(\.pgn)?$/, `-${choice.replace('@', '')}.pgn`);
    }
    const variant = args.chess960 ? ' of Chess960' : '';
    const delay = args.delayMs > 0 ? `, ${args.delayMs} ms reply delay` : '';
    const options = Object.entries(test.options).map(([k, v]) => `${k}=${v}`).join(' ');
    console.log(`== ${test.name}${options ? ` (${options})` : ''} vs ${opponent.name}: ${args.games} games${variant} at ${tc.text}${delay}, ${args.concurrency} at a time`);
    const s = await runMatch({
      test, opponent, games: args.games, tc, concurrency: args.concurrency, pgnPath, log: console.log,
      chess960: args.chess960, random: seededRandom(args.seed), delayMs: args.delayMs,
    });
    rows.push({ opponent: opponent.name, s });
    all.push(...s.results);
  }
  console.log('\n' + formatTable(rows));
  console.log('\ntime per move of the engine under test (ms):\n' + formatTimeReport(timeReport(all)));
  const faults = rows.reduce((n, r) => n + r.s.faults.illegal + r.s.faults.crash + r.s.faults.forfeit + r.s.faults.hang + r.s.faults.malformed, 0);
  process.exitCode = faults ? 1 : 0;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  main().catch((err) => {
    console.error(err.message);
    process.exitCode = 2;
  });
}
